// The keyboard from SDL's event queue, taken in inside the keyboard calls (the joypads are in
// joypad.cpp). Key codes come from physical key positions (scancodes), so Z is the key left of
// X whatever the layout prints on it.
#include "platform/input/input.h"

#include <SDL.h>

#include <array>
#include <functional>
#include <utility>

#include "platform/input/held_keys.h"
#include "platform/system/system.h"
#include "platform/testing/input_scripted.h"

namespace platform {

struct InputInternals {
  bool textInputStarted = false;
  bool pumping = false;  // an event source that reads keys must not take events in again
  // Each key as SDL last reported it, and the keys held through a change of focus, whose
  // presses (SDL's own replays of them, or their auto-repeat) count only after a release.
  std::array<bool, 256> down{};
  std::array<bool, 256> heldAcross{};
  // A key held across that SDL has not reported since may be let go of without a release
  // (SDL had it up already): while there is one, the keyboard itself is asked at every call.
  bool watching = false;
  WindowSystemKeys systemKeys;
  std::function<bool(HeldKeys&)> readHeld;  // tests: in place of the window system's
  // Whether the answer is whole as the keyboard comes back (held_keys.h); where it is not,
  // the keyboard is asked at every call, and a key it names is held across from then on.
  bool wholeAtReturn = WindowSystemKeys::WholeAtReturn();
  // When the window system's connection was last read (performance counter; 0: never).
  uint64_t lastReadCounter = 0;
};

namespace {

// The game asks for keys a dozen times a frame, and each reading of the window system's
// connection costs a few system calls: it is read at most once a millisecond. What SDL has
// queued already (its own events, events pushed by tests) is taken at every call.
constexpr uint64_t kReadsPerSecond = 1000;

void ReadWindowSystem(InputInternals& in, bool force) {
  const uint64_t now = SDL_GetPerformanceCounter();
  const uint64_t interval = SDL_GetPerformanceFrequency() / kReadsPerSecond;
  if (!force && in.lastReadCounter != 0 && now - in.lastReadCounter < interval) return;
  SDL_PumpEvents();
  in.lastReadCounter = now;
}

// The game's code for each key position it knows; every other position has none.
struct KeyCode {
  SDL_Scancode scancode;
  int16_t code;
};
constexpr KeyCode kNamedKeys[] = {
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_LSHIFT, 160},
    {SDL_SCANCODE_RSHIFT, 161},
    {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_RCTRL, 163},
    {SDL_SCANCODE_LALT, 164},
    {SDL_SCANCODE_RALT, 165},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSHASH, 220},  // the same place on an ISO keyboard
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// Scancode to key code (-1: none), made when the program is compiled.
using KeyTable = std::array<int16_t, SDL_NUM_SCANCODES>;
constexpr KeyTable MakeKeyTable() {
  KeyTable table{};
  table.fill(-1);
  // Runs of keys whose codes follow each other: letters, digits 1-9, F1-F24, keypad 1-9.
  const auto run = [&table](SDL_Scancode first, SDL_Scancode last, int16_t code) {
    for (int sc = first; sc <= last; ++sc) table[static_cast<size_t>(sc)] = code++;
  };
  run(SDL_SCANCODE_A, SDL_SCANCODE_Z, 65);
  run(SDL_SCANCODE_1, SDL_SCANCODE_9, 49);
  run(SDL_SCANCODE_F1, SDL_SCANCODE_F12, 112);
  run(SDL_SCANCODE_F13, SDL_SCANCODE_F24, 124);
  run(SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, 97);
  for (const KeyCode& k : kNamedKeys) table[static_cast<size_t>(k.scancode)] = k.code;
  return table;
}
constexpr KeyTable kKeyTable = MakeKeyTable();
static_assert(kKeyTable[SDL_SCANCODE_Z] == 90 && kKeyTable[SDL_SCANCODE_F24] == 135 &&
              kKeyTable[SDL_SCANCODE_LALT] == 164 && kKeyTable[SDL_SCANCODE_MUTE] == -1);

// The game's code for a key position, or -1 for a key it has no code for.
int32_t KeyCodeOf(SDL_Scancode sc) {
  return sc >= 0 && sc < SDL_NUM_SCANCODES ? kKeyTable[static_cast<size_t>(sc)] : -1;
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

bool ReadHeld(InputInternals& in, HeldKeys& held) {
  return in.readHeld ? in.readHeld(held) : in.systemKeys.Read(held);
}

// A key held across that SDL has not reported since the focus came back.
bool AnyUnseen(const InputInternals& in) {
  for (size_t k = 0; k < in.down.size(); ++k)
    if (in.heldAcross[k] && !in.down[k]) return true;
  return false;
}

// As the focus comes back: the keys down on the keyboard at this moment are held across. SDL
// says so only for the modifiers (whose presses it replays); for the other keys the window
// system is asked, where it can be. Every key that is up counts on its very next press.
void HoldAcrossReturn(InputInternals& in) {
  HeldKeys held{};
  const bool asked = ReadHeld(in, held);
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (int sc = 0; sc < count && sc < SDL_NUM_SCANCODES; ++sc) {
    const int32_t code = KeyCodeOf(static_cast<SDL_Scancode>(sc));
    if (state[sc] != 0 && code >= 0) held[static_cast<size_t>(code)] = true;
  }
  in.heldAcross = held;
  in.watching = asked && AnyUnseen(in);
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
    InputInternals& in = *internals_;
    // The keyboard is asked before its events are read, so that every event made before the
    // answer is taken in before the answer is used.
    HeldKeys held{};
    const bool asked = (in.watching || !in.wholeAtReturn) && ReadHeld(in, held);
    // Learnt only now: the key was down when the keyboard came back (its press, queued, is
    // an auto-repeat and not the player's).
    if (asked && !in.wholeAtReturn)
      for (size_t k = 0; k < held.size(); ++k)
        if (held[k]) in.heldAcross[k] = true;
    ReadWindowSystem(in, in.watching);
    bool returned = false;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          const bool down = e.type == SDL_KEYDOWN;
          const int32_t code = KeyCodeOf(e.key.keysym.scancode);
          const bool repeat = e.key.repeat != 0;
          if (code >= 0) TakeKey(code, down, repeat);
          const int32_t c = down ? ControlCharOf(e.key.keysym.sym) : 0;
          if (c != 0) Take({InputEvent::kChar, c, repeat});
          break;
        }
        case SDL_TEXTINPUT:
          DecodeUtf8(e.text.text, [this](int32_t c) { Take({InputEvent::kChar, c, false}); });
          break;
        case SDL_WINDOWEVENT:
          // SDL lets go of every key just before it says that the focus has gone.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            in.heldAcross.fill(false);
            in.watching = false;
            Take({InputEvent::kFocus, 0, false});
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            HoldAcrossReturn(in);
            returned = true;
            Take({InputEvent::kFocus, 0, false});
          }
          break;
        case SDL_QUIT:
          Take({InputEvent::kQuit, 0, false});
          break;
        default:
          break;
      }
    }
    // A key held across that the keyboard said was up has been let go of: its next press
    // counts. (An answer from before a return says nothing about the keys after it.)
    if (asked && !returned) {
      for (size_t k = 0; k < held.size(); ++k)
        if (in.heldAcross[k] && !in.down[k] && !held[k]) in.heldAcross[k] = false;
      in.watching = AnyUnseen(in);
    } else if (!returned) {
      in.watching = false;  // the keyboard can no longer be asked
    }
  }
  if (script_ != nullptr) script_->Poll();
  internals_->pumping = false;
}

void Input::TakeKey(int32_t code, bool down, bool repeat) {
  InputInternals& in = *internals_;
  const auto k = static_cast<size_t>(code);
  in.down[k] = down;
  if (!down) {
    in.heldAcross[k] = false;
    Take({InputEvent::kKeyUp, code, repeat});
    return;
  }
  if (!in.heldAcross[k]) Take({InputEvent::kKeyDown, code, repeat});
}

void Input::SetHeldKeysReader(std::function<bool(std::array<bool, 256>&)> reader,
                              bool wholeAtReturn) {
  internals_->readHeld = std::move(reader);
  internals_->wholeAtReturn = wholeAtReturn;
}

void Input::AwaitEvent(int32_t ms) {
  if (systemEvents_ && ms > 0) WaitForSystemEvent(ms);
}

bool Input::SaveRequested() { return systemEvents_ && TakeSaveRequest(); }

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
  internals_->lastReadCounter = 0;  // everything sent so far is flushed, not read later
  Pump();
  Take({InputEvent::kFocus, 0, false});  // a change of focus clears the same way
}

int32_t Input::GetChar() {
  if (systemEvents_) TypingAsked();
  Pump();
  if (chars_.empty()) return 0;
  const int32_t c = chars_.front();
  chars_.pop_front();
  return c;
}

void Input::Take(const InputEvent& e) {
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

}  // namespace platform
