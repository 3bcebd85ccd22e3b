// Joypads through SDL's joystick API, and through its game-controller API for the pads whose
// layout it knows. Every read samples the port afresh; a pad that is pulled out reads as all
// up and at rest until the same model comes back.
#include "platform/input/joypad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace platform {

struct JoypadDevices {
  bool enumerated = false;
  int32_t count = 0;
  struct Device {
    SDL_Joystick* joystick = nullptr;          // null while unplugged
    SDL_GameController* controller = nullptr;  // set when SDL knows the pad's layout
    SDL_JoystickGUID guid{};                   // recognises the same pad when it comes back
  };
  std::array<Device, 16> devices{};
};

namespace {

bool ValidPort(int32_t port) { return port >= 0 && port < 16; }

// Joysticks first, then game pads, then other many-axis devices.
int32_t DeviceClass(SDL_JoystickType type) {
  switch (type) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
    case SDL_JOYSTICK_TYPE_ARCADE_PAD:
      return 1;
    case SDL_JOYSTICK_TYPE_WHEEL:
    case SDL_JOYSTICK_TYPE_DANCE_PAD:
    case SDL_JOYSTICK_TYPE_GUITAR:
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
      return 2;
    default:
      return 0;  // sticks, and devices SDL cannot tell apart
  }
}

bool SameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
  return std::equal(std::begin(a.data), std::end(a.data), std::begin(b.data));
}

// Opens the device at an SDL index, by its layout when SDL has a mapping for it.
bool Open(JoypadDevices::Device& d, int index) {
  if (SDL_IsGameController(index) == SDL_TRUE) {
    d.controller = SDL_GameControllerOpen(index);
    if (d.controller != nullptr) {
      d.joystick = SDL_GameControllerGetJoystick(d.controller);
      return true;
    }
  }
  d.joystick = SDL_JoystickOpen(index);
  return d.joystick != nullptr;
}

void Close(JoypadDevices::Device& d) {
  if (d.controller != nullptr)
    SDL_GameControllerClose(d.controller);
  else if (d.joystick != nullptr)
    SDL_JoystickClose(d.joystick);
  d.controller = nullptr;
  d.joystick = nullptr;
}

float AxisValue(Sint16 raw) { return static_cast<float>(raw) / 32768.0f; }

// Buttons and axes in SDL's layout order: button n is SDL's controller button n (south, east,
// west, north, ...) and axis n its controller axis n (left stick X, left stick Y, ...), except
// that the X axis also follows the D-pad.
JoyState ReadByLayout(SDL_GameController* c) {
  JoyState s;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b) {
    if (SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)) != 0)
      s.buttons |= 1u << b;
  }
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX && a < 16; ++a)
    s.axes[a] = AxisValue(SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a)));
  const float pad =
      static_cast<float>(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) -
                         SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  if (std::fabs(pad) > std::fabs(s.axes[0])) s.axes[0] = pad;
  return s;
}

JoyState ReadRaw(SDL_Joystick* j) {
  JoyState s;
  const int buttons = std::min(SDL_JoystickNumButtons(j), 32);
  for (int b = 0; b < buttons; ++b) {
    if (SDL_JoystickGetButton(j, b) != 0) s.buttons |= 1u << b;
  }
  const int axes = std::min(SDL_JoystickNumAxes(j), 16);
  for (int a = 0; a < axes; ++a) s.axes[a] = AxisValue(SDL_JoystickGetAxis(j, a));
  return s;
}

}  // namespace

Joypads::Joypads() : devices_(new JoypadDevices) {}

Joypads::~Joypads() {
  // After SDL has quit its joysticks are gone with it.
  if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
    for (JoypadDevices::Device& d : devices_->devices) Close(d);
  }
  delete devices_;
}

int32_t Joypads::Count() {
  JoypadDevices& in = *devices_;
  if (in.enumerated) return in.count;
  in.enumerated = true;
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return 0;
  // The pads are read only when asked; their events would just fill the queue.
  SDL_JoystickEventState(SDL_IGNORE);
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) SDL_GameControllerEventState(SDL_IGNORE);
  SDL_JoystickUpdate();
  std::vector<std::pair<int32_t, int>> found;  // (class, device index)
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) found.emplace_back(DeviceClass(SDL_JoystickGetDeviceType(i)), i);
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [kind, index] : found) {
    if (in.count == static_cast<int32_t>(in.devices.size())) break;
    JoypadDevices::Device& d = in.devices[in.count];
    if (!Open(d, index)) continue;
    d.guid = SDL_JoystickGetGUID(d.joystick);
    in.count += 1;
  }
  return in.count;
}

void Joypads::Sample(int32_t port) {
  Port& p = ports_[port];
  const uint32_t before = p.state.buttons;
  if (p.overridden) {
    p.state = p.override;
  } else if (port < devices_->count) {
    JoypadDevices::Device& d = devices_->devices[port];
    SDL_JoystickUpdate();
    if (d.joystick != nullptr && !SDL_JoystickGetAttached(d.joystick)) Close(d);
    if (d.joystick == nullptr) {
      // Unplugged: look for the same pad among the devices no other port holds.
      const int n = SDL_NumJoysticks();
      for (int i = 0; i < n && d.joystick == nullptr; ++i) {
        if (!SameGuid(SDL_JoystickGetDeviceGUID(i), d.guid)) continue;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        const bool taken = std::any_of(
            devices_->devices.begin(), devices_->devices.end(), [id](const auto& other) {
              return other.joystick != nullptr && SDL_JoystickInstanceID(other.joystick) == id;
            });
        if (!taken) Open(d, i);
      }
    }
    p.state = d.controller != nullptr ? ReadByLayout(d.controller)
              : d.joystick != nullptr ? ReadRaw(d.joystick)
                                      : JoyState{};
  } else {
    p.state = JoyState{};  // no device, or an override just lifted
  }
  for (size_t b = 0; b < p.hits.size(); ++b) {
    const uint32_t bit = 1u << b;
    if ((p.state.buttons & bit) != 0 && (before & bit) == 0) p.hits[b] += 1;
  }
}

float Joypads::X(int32_t port) {
  if (!ValidPort(port)) return 0.0f;
  Sample(port);
  return ports_[port].state.axes[0];
}

int32_t Joypads::Down(int32_t button, int32_t port) {
  if (!ValidPort(port)) return 0;
  Sample(port);
  if (button < 0 || button >= 32) return 0;
  return ((ports_[port].state.buttons >> button) & 1u) != 0 ? 1 : 0;
}

int32_t Joypads::Hit(int32_t button, int32_t port) {
  if (!ValidPort(port)) return 0;
  Sample(port);
  if (button < 0 || button >= static_cast<int32_t>(ports_[port].hits.size())) return 0;
  return std::exchange(ports_[port].hits[button], 0);
}

void Joypads::SetOverride(int32_t port, const JoyState* state) {
  if (!ValidPort(port)) return;
  ports_[port].overridden = state != nullptr;
  if (state != nullptr) ports_[port].override = *state;
}

}  // namespace platform
