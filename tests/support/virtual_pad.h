// A joypad on SDL's virtual joystick driver, for every test that needs one in the system:
// plugged in when made, pulled out when gone, and moved and pressed by the test. Pads of the
// same type, vendor and product are the same model (SDL gives them the same GUID).
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

class VirtualPad {
 public:
  explicit VirtualPad(SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER, Uint16 product = 1,
                      int axes = 2, int buttons = 4, int hats = 0) {
    desc_.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc_.type = static_cast<Uint16>(type);
    desc_.naxes = static_cast<Uint16>(axes);
    desc_.nbuttons = static_cast<Uint16>(buttons);
    desc_.nhats = static_cast<Uint16>(hats);
    desc_.vendor_id = 0x4b58;
    desc_.product_id = product;
    Plug();
  }
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  void Plug() {
    if (joystick_ != nullptr) return;
    const int index = SDL_JoystickAttachVirtualEx(&desc_);
    ASSERT_GE(index, 0) << SDL_GetError();
    guid_ = SDL_JoystickGetDeviceGUID(index);
    joystick_ = SDL_JoystickOpen(index);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
  }
  void Unplug() {
    if (joystick_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
  }

  void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void Button(int button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void Hat(int hat, Uint8 value) { SDL_JoystickSetVirtualHat(joystick_, hat, value); }
  // The X axis at `x` and only `button` held (-1 for none).
  void Set(Sint16 x, int button) {
    Axis(0, x);
    for (int b = 0; b < desc_.nbuttons; ++b) Button(b, b == button);
  }

  // A mapping line that describes this model to SDL by `layout` ("a:b1,b:b2,leftx:a0,...").
  std::string Mapping(const std::string& layout) const {
    return Guid() + ",Krellix test pad," + layout;
  }
  // The model's GUID as SDL writes it in a mapping.
  std::string Guid() const {
    char text[33];
    SDL_JoystickGetGUIDString(guid_, text, sizeof text);
    return text;
  }

 private:
  SDL_VirtualJoystickDesc desc_{};
  SDL_JoystickGUID guid_{};
  SDL_Joystick* joystick_ = nullptr;
};
