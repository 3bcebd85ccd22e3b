// The keys held on the keyboard itself at this moment, as the system knows them: after the
// window gets the keyboard back, SDL reports only the modifiers that are held, and a held
// key's next auto-repeat comes as a fresh press. The rule that such a key counts only once it
// has been released and pressed again is the input service's (input.cpp); each system says
// only which keys are down (linux/held_keys_x11.cpp, windows/held_keys.cpp, web/held_keys.cpp).
#pragma once
#include <array>
#include <cstdint>

namespace platform {

using HeldKeys = std::array<bool, 256>;  // by the game's key codes

class WindowSystemKeys {
 public:
  // Fills `held`; false where the system cannot be asked (no such system, no window).
  bool Read(HeldKeys& held);

  // Whether the answer is whole the moment the keyboard comes back, as a desktop's own record
  // of its keys is. A page learns of a key held through the return only from that key's
  // auto-repeat, later: there the answer is the keys learned of so far, and it is asked at
  // every reading of the keys.
  static bool WholeAtReturn();

 private:
  // The window system's key numbers to the game's codes (-1: none), made for one connection;
  // a system that reads no connection leaves them alone.
  [[maybe_unused]] const void* connection_ = nullptr;
  [[maybe_unused]] std::array<int16_t, 256> codes_{};
};

}  // namespace platform
