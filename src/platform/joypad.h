// Joypads for the input layer, sampled inside each of its joypad calls (nothing samples them in
// between). Button n is the device's button n, axis 0 its X axis.
#pragma once
#include <array>
#include <cstdint>

namespace platform {

struct JoyState {  // one port as of its last sample
  uint32_t buttons = 0;
  std::array<float, 16> axes{};
};

struct JoypadDevices;  // SDL's joysticks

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
  // Replaces a port's device reading (tests and replays without a device); null lifts it.
  void SetOverride(int32_t port, const JoyState* state);

 private:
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
