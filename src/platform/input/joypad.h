// Joypads for the input layer, sampled inside each of its joypad calls (nothing samples them in
// between). A pad whose layout SDL knows (its mapping database, or a mapping the player gives in
// SDL_GAMECONTROLLERCONFIG) is read by that layout: the X axis is the left stick or the D-pad,
// whichever stands further from the centre, button 0 the south face button and button 1 the east
// one. Any other pad is read by its raw numbering.
#pragma once
#include <array>
#include <cstdint>

namespace platform {

struct JoyState {  // one port as of its last sample
  uint32_t buttons = 0;
  std::array<float, 16> axes{};
};

struct JoypadDevices;  // SDL's joysticks and game controllers
class ScriptedInput;

class Joypads {
 public:
  Joypads();
  ~Joypads();
  Joypads(const Joypads&) = delete;
  Joypads& operator=(const Joypads&) = delete;

  // Looks for the devices on the first call; later calls give the same count.
  int32_t Count();
  float X(int32_t port);
  int32_t Down(int32_t button, int32_t port);
  int32_t Hit(int32_t button, int32_t port);

 private:
  // Replaces a port's device reading (tests and replays without a device, through the
  // scripted input); null lifts it.
  void SetOverride(int32_t port, const JoyState* state);
  friend class ScriptedInput;
  void Sample(int32_t port);
  struct Port {
    JoyState state;
    std::array<int32_t, 17> hits{};
    bool overridden = false;
    JoyState override;
  };
  std::array<Port, 16> ports_{};
  JoypadDevices* devices_ = nullptr;
};

}  // namespace platform
