// The keys held, from Windows' own record of the keyboard. Its virtual keys follow the layout
// for the keys that type a character, so those are found by their place: the scan code of the
// key there on a US keyboard, turned into the layout's virtual key, as SDL's scancodes go by
// place. Every other key has a virtual key of the game's code whatever the layout.
#include "platform/input/held_keys.h"

#include <windows.h>

#include <cstdint>

namespace platform {
namespace {

struct PlacedKey {
  uint16_t scan;  // set 1
  int16_t code;
};

constexpr PlacedKey kPlaces[] = {
    {0x10, 81},  {0x11, 87},  {0x12, 69},  {0x13, 82},  {0x14, 84},  {0x15, 89},  {0x16, 85},
    {0x17, 73},  {0x18, 79},  {0x19, 80},  {0x1A, 219}, {0x1B, 221}, {0x1E, 65},  {0x1F, 83},
    {0x20, 68},  {0x21, 70},  {0x22, 71},  {0x23, 72},  {0x24, 74},  {0x25, 75},  {0x26, 76},
    {0x27, 186}, {0x28, 222}, {0x2C, 90},  {0x2D, 88},  {0x2E, 67},  {0x2F, 86},  {0x30, 66},
    {0x31, 78},  {0x32, 77},  {0x33, 188}, {0x34, 190}, {0x35, 191}, {0x02, 49},  {0x03, 50},
    {0x04, 51},  {0x05, 52},  {0x06, 53},  {0x07, 54},  {0x08, 55},  {0x09, 56},  {0x0A, 57},
    {0x0B, 48},  {0x0C, 189}, {0x0D, 187}, {0x29, 192}, {0x2B, 220}, {0x56, 226},
};

// The keys whose virtual key is their code: Backspace, Tab, Return, Pause, Caps Lock, Escape,
// Space to Delete, the Windows and menu keys, the keypad, F1 to F24, the locks, the modifiers.
constexpr bool SameEverywhere(int code) {
  return code == 8 || code == 9 || code == 13 || code == 19 || code == 20 || code == 27 ||
         (code >= 32 && code <= 46 && code != 41 && code != 42 && code != 43) ||
         (code >= 91 && code <= 93) || (code >= 96 && code <= 111 && code != 108) ||
         (code >= 112 && code <= 135) || code == 144 || code == 145 || (code >= 160 && code <= 165);
}

// Down by the system's record, or by the record of the keys as this thread's messages left it
// (wine brings the latter up to date as the window gets the keyboard back).
bool Down(UINT virtualKey) {
  const int key = static_cast<int>(virtualKey);
  return (GetAsyncKeyState(key) & 0x8000) != 0 || (GetKeyState(key) & 0x8000) != 0;
}

}  // namespace

bool WindowSystemKeys::Read(HeldKeys& held) {
  held.fill(false);
  for (int code = 0; code < 256; ++code)
    if (SameEverywhere(code) && Down(static_cast<UINT>(code)))
      held[static_cast<size_t>(code)] = true;
  for (const PlacedKey& k : kPlaces) {
    const UINT virtualKey = MapVirtualKeyW(k.scan, MAPVK_VSC_TO_VK_EX);
    if (virtualKey != 0 && Down(virtualKey)) held[static_cast<size_t>(k.code)] = true;
  }
  return true;
}

bool WindowSystemKeys::WholeAtReturn() { return true; }

}  // namespace platform
