// The keys held, as far as a page can know: it cannot ask the keyboard, but a key held while
// the page gets the keyboard back goes on repeating, and a keydown that comes as a repeat with
// no fresh press of that key since the return is a key held through it. The page's listeners
// (installed with the first reading) keep those keys, by the place names of the DOM's key
// codes, until each is released or the focus changes again.
#include "platform/input/held_keys.h"

#include <emscripten.h>

#include <cstdint>

namespace platform {
namespace {

// clang-format off
EM_JS(int, krellix_held_through_return, (), {
  let keys = Module.krellixHeldThrough;
  if (!keys) {
    keys = Module.krellixHeldThrough = new Set();
    const fresh = new Set();
    window.addEventListener('keydown', (e) => {
      if (!e.repeat) {
        fresh.add(e.code);
        keys.delete(e.code);
      } else if (!fresh.has(e.code)) {
        keys.add(e.code);
      }
    }, true);
    window.addEventListener('keyup', (e) => {
      keys.delete(e.code);
      fresh.delete(e.code);
    }, true);
    for (const type of ['blur', 'focus']) {
      window.addEventListener(type, () => {
        keys.clear();
        fresh.clear();
      }, true);
    }
  }
  return keys.size;
});

EM_JS(int, krellix_held_through, (const char* place), {
  return Module.krellixHeldThrough.has(UTF8ToString(place)) ? 1 : 0;
});
// clang-format on

struct PlacedKey {
  const char* place;  // the DOM's code of the key
  int16_t code;
};

constexpr PlacedKey kPlaces[] = {
    {"KeyA", 65},         {"KeyB", 66},
    {"KeyC", 67},         {"KeyD", 68},
    {"KeyE", 69},         {"KeyF", 70},
    {"KeyG", 71},         {"KeyH", 72},
    {"KeyI", 73},         {"KeyJ", 74},
    {"KeyK", 75},         {"KeyL", 76},
    {"KeyM", 77},         {"KeyN", 78},
    {"KeyO", 79},         {"KeyP", 80},
    {"KeyQ", 81},         {"KeyR", 82},
    {"KeyS", 83},         {"KeyT", 84},
    {"KeyU", 85},         {"KeyV", 86},
    {"KeyW", 87},         {"KeyX", 88},
    {"KeyY", 89},         {"KeyZ", 90},
    {"Digit0", 48},       {"Digit1", 49},
    {"Digit2", 50},       {"Digit3", 51},
    {"Digit4", 52},       {"Digit5", 53},
    {"Digit6", 54},       {"Digit7", 55},
    {"Digit8", 56},       {"Digit9", 57},
    {"Space", 32},        {"Escape", 27},
    {"Enter", 13},        {"NumpadEnter", 13},
    {"Backspace", 8},     {"Tab", 9},
    {"ArrowLeft", 37},    {"ArrowUp", 38},
    {"ArrowRight", 39},   {"ArrowDown", 40},
    {"ShiftLeft", 160},   {"ShiftRight", 161},
    {"ControlLeft", 162}, {"ControlRight", 163},
    {"AltLeft", 164},     {"AltRight", 165},
    {"MetaLeft", 91},     {"MetaRight", 92},
    {"ContextMenu", 93},  {"Pause", 19},
    {"CapsLock", 20},     {"PageUp", 33},
    {"PageDown", 34},     {"End", 35},
    {"Home", 36},         {"PrintScreen", 44},
    {"Insert", 45},       {"Delete", 46},
    {"Semicolon", 186},   {"Equal", 187},
    {"Comma", 188},       {"Minus", 189},
    {"Period", 190},      {"Slash", 191},
    {"Backquote", 192},   {"BracketLeft", 219},
    {"Backslash", 220},   {"BracketRight", 221},
    {"Quote", 222},       {"IntlBackslash", 226},
    {"NumLock", 144},     {"ScrollLock", 145},
    {"F1", 112},          {"F2", 113},
    {"F3", 114},          {"F4", 115},
    {"F5", 116},          {"F6", 117},
    {"F7", 118},          {"F8", 119},
    {"F9", 120},          {"F10", 121},
    {"F11", 122},         {"F12", 123},
};

}  // namespace

bool WindowSystemKeys::Read(HeldKeys& held) {
  held.fill(false);
  if (krellix_held_through_return() == 0) return true;
  for (const PlacedKey& k : kPlaces)
    if (krellix_held_through(k.place) != 0) held[static_cast<size_t>(k.code)] = true;
  return true;
}

bool WindowSystemKeys::WholeAtReturn() { return false; }

}  // namespace platform
