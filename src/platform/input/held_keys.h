// The keys held on the keyboard itself at this moment, as the window system knows them: after
// the window gets the keyboard back, SDL reports only the modifiers that are held, and a held
// key's next auto-repeat comes as a fresh press. Only the input service uses it. Each system
// has a file of its own (input/linux/held_keys_x11.cpp on Linux).
#pragma once
#include <array>
#include <cstdint>

namespace platform {

using HeldKeys = std::array<bool, 256>;  // by the game's key codes

class WindowSystemKeys {
 public:
  // Fills `held`; false where the window system cannot be asked (no such system, no window).
  bool Read(HeldKeys& held);

 private:
  // The window system's key numbers to the game's codes (-1: none), made for one connection.
  const void* connection_ = nullptr;
  std::array<int16_t, 256> codes_{};
};

}  // namespace platform
