// The keys held, from the X server's own keymap. Its key codes differ between servers, but
// the keyboard description names every key by its place ("AB01" is the key left of X), which
// gives the game's codes by position, as SDL's scancodes do.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstring>
#include <string_view>

#include "platform/input/held_keys.h"

namespace platform {
namespace {

// Reads which keys are down from the X server and reports them under the game's codes. The first
// reading on a display connection builds a table from the server's key codes to the game's through
// the place names; later readings on that connection reuse it. Each reading then takes one
// snapshot of the keymap and translates its set bits through the table.
struct NamedKey {
  const char* name;  // the key's place in the keyboard description
  int16_t code;
};

// The places that have a code; letters by the row (AD is the top row of letters).
constexpr NamedKey kPlaces[] = {
    {"AD01", 81},  {"AD02", 87},  {"AD03", 69},  {"AD04", 82},  {"AD05", 84},  {"AD06", 89},
    {"AD07", 85},  {"AD08", 73},  {"AD09", 79},  {"AD10", 80},  {"AD11", 219}, {"AD12", 221},
    {"AC01", 65},  {"AC02", 83},  {"AC03", 68},  {"AC04", 70},  {"AC05", 71},  {"AC06", 72},
    {"AC07", 74},  {"AC08", 75},  {"AC09", 76},  {"AC10", 186}, {"AC11", 222}, {"AB01", 90},
    {"AB02", 88},  {"AB03", 67},  {"AB04", 86},  {"AB05", 66},  {"AB06", 78},  {"AB07", 77},
    {"AB08", 188}, {"AB09", 190}, {"AB10", 191}, {"AE01", 49},  {"AE02", 50},  {"AE03", 51},
    {"AE04", 52},  {"AE05", 53},  {"AE06", 54},  {"AE07", 55},  {"AE08", 56},  {"AE09", 57},
    {"AE10", 48},  {"AE11", 189}, {"AE12", 187}, {"TLDE", 192}, {"BKSL", 220}, {"LSGT", 226},
    {"ESC", 27},   {"SPCE", 32},  {"RTRN", 13},  {"KPEN", 13},  {"BKSP", 8},   {"TAB", 9},
    {"LEFT", 37},  {"UP", 38},    {"RGHT", 39},  {"DOWN", 40},  {"LFSH", 160}, {"RTSH", 161},
    {"LCTL", 162}, {"RCTL", 163}, {"LALT", 164}, {"RALT", 165}, {"LWIN", 91},  {"RWIN", 92},
    {"COMP", 93},  {"PAUS", 19},  {"CAPS", 20},  {"PGUP", 33},  {"PGDN", 34},  {"END", 35},
    {"HOME", 36},  {"PRSC", 44},  {"INS", 45},   {"DELE", 46},  {"KPMU", 106}, {"KPAD", 107},
    {"KPSU", 109}, {"KPDL", 110}, {"KPDV", 111}, {"NMLK", 144}, {"SCLK", 145}, {"KP0", 96},
    {"KP1", 97},   {"KP2", 98},   {"KP3", 99},   {"KP4", 100},  {"KP5", 101},  {"KP6", 102},
    {"KP7", 103},  {"KP8", 104},  {"KP9", 105},  {"FK01", 112}, {"FK02", 113}, {"FK03", 114},
    {"FK04", 115}, {"FK05", 116}, {"FK06", 117}, {"FK07", 118}, {"FK08", 119}, {"FK09", 120},
    {"FK10", 121}, {"FK11", 122}, {"FK12", 123}, {"FK13", 124}, {"FK14", 125}, {"FK15", 126},
    {"FK16", 127}, {"FK17", 128}, {"FK18", 129}, {"FK19", 130}, {"FK20", 131}, {"FK21", 132},
    {"FK22", 133}, {"FK23", 134}, {"FK24", 135},
};

// A name of four letters such as "AD01" fills its array with no closing zero, so the length is
// bounded by strnlen; shorter ones such as "UP" end at their zero. A place not in the table, or an
// empty name, gives -1.
int16_t CodeOfPlace(const char (&name)[XkbKeyNameLength]) {
  const std::string_view place(name, strnlen(name, XkbKeyNameLength));
  for (const NamedKey& k : kPlaces)
    if (place == k.name) return k.code;
  return -1;
}

}  // namespace

// On false, `held` is left as it was: it is cleared only once nothing can fail any more.
bool WindowSystemKeys::Read(HeldKeys& held) {
  SDL_Window* window = SDL_GetKeyboardFocus();
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return false;
  Display* display = info.info.x11.display;
  if (connection_ != display) {
    // No map parts are asked for: only the range of key codes and a description to hold the names
    // are needed.
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard == nullptr) return false;
    const bool named = XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success &&
                       keyboard->names != nullptr && keyboard->names->keys != nullptr;
    // Key codes outside the keyboard's range, or without a known place, stay at -1 and are skipped
    // below.
    codes_.fill(-1);
    if (named)
      for (int kc = keyboard->min_key_code; kc <= keyboard->max_key_code && kc < 256; ++kc)
        codes_[static_cast<size_t>(kc)] = CodeOfPlace(keyboard->names->keys[kc].name);
    XkbFreeKeyboard(keyboard, 0, True);
    if (!named) return false;
    // Set only after the names were read, so a failed attempt is made again at the next call.
    connection_ = display;
  }
  char keys[32] = {};
  XQueryKeymap(display, keys);
  held.fill(false);
  for (size_t kc = 0; kc < 256; ++kc) {
    const int16_t code = codes_[kc];
    // One bit per key code: 38 is bit 6 of byte 4. Return and keypad Enter share code 13, which is
    // held if either is down.
    if (code >= 0 && (keys[kc / 8] >> (kc % 8) & 1) != 0) held[static_cast<size_t>(code)] = true;
  }
  return true;
}

bool WindowSystemKeys::WholeAtReturn() { return true; }

}  // namespace platform
