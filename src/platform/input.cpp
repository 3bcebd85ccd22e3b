// The keyboard from SDL's event queue, taken in inside the keyboard calls (the joypads are in
// joypad.cpp). Key codes come from physical key positions (scancodes), so Z is the key left of
// X whatever the layout prints on it.
#include "platform/input.h"

#include <SDL.h>

#include <utility>

namespace platform {

struct InputInternals {
  bool textInputStarted = false;
  bool pumping = false;  // an event source that reads keys must not take events in again
};

namespace {

// The game's code for a key position, or -1 for a key it has no code for.
int32_t KeyCodeOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 65 + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return 124 + (sc - SDL_SCANCODE_F13);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0:
      return 48;
    case SDL_SCANCODE_SPACE:
      return 32;
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_RETURN:
      return 13;
    case SDL_SCANCODE_KP_ENTER:
      return 13;
    case SDL_SCANCODE_BACKSPACE:
      return 8;
    case SDL_SCANCODE_TAB:
      return 9;
    case SDL_SCANCODE_LEFT:
      return 37;
    case SDL_SCANCODE_UP:
      return 38;
    case SDL_SCANCODE_RIGHT:
      return 39;
    case SDL_SCANCODE_DOWN:
      return 40;
    case SDL_SCANCODE_LSHIFT:
      return 160;
    case SDL_SCANCODE_RSHIFT:
      return 161;
    case SDL_SCANCODE_LCTRL:
      return 162;
    case SDL_SCANCODE_RCTRL:
      return 163;
    case SDL_SCANCODE_LALT:
      return 164;
    case SDL_SCANCODE_RALT:
      return 165;
    case SDL_SCANCODE_LGUI:
      return 91;
    case SDL_SCANCODE_RGUI:
      return 92;
    case SDL_SCANCODE_APPLICATION:
      return 93;
    case SDL_SCANCODE_PAUSE:
      return 19;
    case SDL_SCANCODE_CAPSLOCK:
      return 20;
    case SDL_SCANCODE_PAGEUP:
      return 33;
    case SDL_SCANCODE_PAGEDOWN:
      return 34;
    case SDL_SCANCODE_END:
      return 35;
    case SDL_SCANCODE_HOME:
      return 36;
    case SDL_SCANCODE_PRINTSCREEN:
      return 44;
    case SDL_SCANCODE_INSERT:
      return 45;
    case SDL_SCANCODE_DELETE:
      return 46;
    case SDL_SCANCODE_KP_0:
      return 96;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 106;
    case SDL_SCANCODE_KP_PLUS:
      return 107;
    case SDL_SCANCODE_KP_MINUS:
      return 109;
    case SDL_SCANCODE_KP_PERIOD:
      return 110;
    case SDL_SCANCODE_KP_DIVIDE:
      return 111;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return 144;
    case SDL_SCANCODE_SCROLLLOCK:
      return 145;
    case SDL_SCANCODE_SEMICOLON:
      return 186;
    case SDL_SCANCODE_EQUALS:
      return 187;
    case SDL_SCANCODE_COMMA:
      return 188;
    case SDL_SCANCODE_MINUS:
      return 189;
    case SDL_SCANCODE_PERIOD:
      return 190;
    case SDL_SCANCODE_SLASH:
      return 191;
    case SDL_SCANCODE_GRAVE:
      return 192;
    case SDL_SCANCODE_LEFTBRACKET:
      return 219;
    case SDL_SCANCODE_BACKSLASH:
      return 220;
    case SDL_SCANCODE_NONUSHASH:
      return 220;  // the same place on an ISO keyboard
    case SDL_SCANCODE_RIGHTBRACKET:
      return 221;
    case SDL_SCANCODE_APOSTROPHE:
      return 222;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 226;
    default:
      return -1;
  }
}

// The keys that type a character SDL sends no text for, on every press and auto-repeat.
int32_t ControlCharOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_BACKSPACE:
      return 8;
    default:
      return 0;
  }
}

// The smallest code point that needs that many continuation bytes (shorter forms are broken).
constexpr int32_t kLeastOfLength[] = {0, 0x80, 0x800, 0x10000};

// UTF-8 text into code points; the queue holds 16-bit values, so characters beyond them and
// broken sequences are skipped.
template <typename Emit>
void DecodeUtf8(const char* text, Emit emit) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char lead = *p++;
    int32_t more = 0;
    int32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      more = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      more = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      more = 3;
      cp = lead & 0x07;
    } else {
      continue;  // a stray continuation byte or an invalid lead
    }
    bool whole = true;
    for (int32_t i = 0; i < more; ++i) {
      if ((*p & 0xC0) != 0x80) {
        whole = false;
        break;
      }
      cp = (cp << 6) | (*p++ & 0x3F);
    }
    if (!whole || cp < kLeastOfLength[more] || cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      continue;
    emit(cp);
  }
}

}  // namespace

Input::Input() : internals_(new InputInternals) {}

Input::~Input() { delete internals_; }

void Input::Pump() {
  if (internals_->pumping) return;
  internals_->pumping = true;
  if (systemEvents_) {
    if (!internals_->textInputStarted) {
      SDL_StartTextInput();
      internals_->textInputStarted = true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          const bool down = e.type == SDL_KEYDOWN;
          const int32_t code = KeyCodeOf(e.key.keysym.scancode);
          const bool repeat = e.key.repeat != 0;
          if (code >= 0) Feed({down ? InputEvent::kKeyDown : InputEvent::kKeyUp, code, repeat});
          const int32_t c = down ? ControlCharOf(e.key.keysym.sym) : 0;
          if (c != 0) Feed({InputEvent::kChar, c, repeat});
          break;
        }
        case SDL_TEXTINPUT:
          DecodeUtf8(e.text.text, [this](int32_t c) { Feed({InputEvent::kChar, c, false}); });
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
              e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            Feed({InputEvent::kFocus, 0, false});
          break;
        case SDL_QUIT:
          Feed({InputEvent::kQuit, 0, false});
          break;
        default:
          break;
      }
    }
  }
  if (source_) source_(*this);
  internals_->pumping = false;
}

int32_t Input::KeyDown(int32_t key) {
  Pump();
  return (key >= 0 && key < 256) ? held_[key] : 0;
}

int32_t Input::KeyHit(int32_t key) {
  Pump();
  if (key < 0 || key >= 256) return 0;
  return std::exchange(hits_[key], 0);
}

void Input::FlushKeys() {
  Pump();
  Feed({InputEvent::kFocus, 0, false});  // a change of focus clears the same way
}

int32_t Input::GetChar() {
  Pump();
  if (chars_.empty()) return 0;
  const int32_t c = chars_.front();
  chars_.pop_front();
  return c;
}

void Input::Feed(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::kKeyDown:
      if (e.code >= 0 && e.code < 256 && !e.repeat && !held_[e.code]) {
        held_[e.code] = 1;
        ++hits_[e.code];
      }
      break;
    case InputEvent::kKeyUp:
      if (e.code >= 0 && e.code < 256) held_[e.code] = 0;
      break;
    case InputEvent::kChar:
      if (chars_.size() < kQueueSize) chars_.push_back(e.code);
      break;
    case InputEvent::kFocus:
      held_.fill(0);
      hits_.fill(0);
      chars_.clear();
      break;
    case InputEvent::kQuit:
      quitRequested_ = true;
      break;
  }
}

void Input::SetEventSource(std::function<void(Input&)> source) { source_ = std::move(source); }

}  // namespace platform
