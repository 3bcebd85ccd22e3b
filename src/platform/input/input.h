// Keyboard and joypad, read by polling. Called by the mode logic, the cannon, the name entry
// and the intro. Every keyboard call first takes in the system's pending events (once the
// display is open); every joypad call first samples its port. Key codes follow the game's
// table (letters as capitals, Space 32, Escape 27, arrows 37-40, left Alt 164, ...), by
// physical key position. Tests and replays hand events in through the scripted input beside
// it (input_scripted.h).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/input/joypad.h"

namespace platform {

struct InputEvent {
  enum Kind : uint8_t { kKeyDown, kKeyUp, kChar, kFocus, kQuit } kind = kKeyDown;
  int32_t code = 0;     // key code, or the character code for kChar
  bool repeat = false;  // an auto-repeat of a held key
};

struct InputInternals;  // SDL's text input and the keys as SDL reported them
class ScriptedInput;

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  int32_t KeyDown(int32_t key);
  int32_t KeyHit(int32_t key);
  void FlushKeys();
  // The next typed character, or 0. Asking tells the system that typing is wanted (the
  // browser's page offers a touch screen's keyboard then).
  int32_t GetChar();

  int32_t JoyCount() { return joypads_.Count(); }
  float JoyX(int32_t port) { return joypads_.X(port); }
  int32_t JoyDown(int32_t button, int32_t port) { return joypads_.Down(button, port); }
  int32_t JoyHit(int32_t button, int32_t port) { return joypads_.Hit(button, port); }

  // Sleeps until the system has an event for us or `ms` have passed, so that a loop waiting
  // on a key does not spin; returns at once while the system's events are not read.
  void AwaitEvent(int32_t ms);
  // How long the game's waits for a key sleep at most between looks at the keys and the
  // clock: a quit request that comes without an event is still seen within this.
  static constexpr int32_t kWaitSliceMs = 10;

  // Reads the system's events; only once the display is open (set by start-up).
  void EnableSystemEvents(bool on) { systemEvents_ = on; }

  // Tests: where the keys held on the keyboard itself are read after a change of focus (the
  // window system's own by default); the reader fills one flag per key code and returns false
  // when it cannot tell. `wholeAtReturn` false: it answers as a page does, with the keys it
  // has learnt since the return were held through it (held_keys.h).
  void SetHeldKeysReader(std::function<bool(std::array<bool, 256>&)> reader,
                         bool wholeAtReturn = true);

  // A quit request from the system (window closed, SIGTERM) has arrived.
  bool QuitRequested() const { return quitRequested_; }
  void ClearQuitRequest() { quitRequested_ = false; }
  // True once after the system asked for the saved files to be written while the game goes
  // on: the browser's page hidden or closed. Never on the desktops, where the window closing
  // is a quit request.
  bool SaveRequested();

  static constexpr int kQueueSize = 256;

 private:
  void Pump();
  void TakeKey(int32_t code, bool down, bool repeat);  // a key event from the system
  void Take(const InputEvent& event);
  friend class ScriptedInput;
  friend ScriptedInput& Scripted(Input& input);
  std::array<uint8_t, 256> held_{};
  std::array<int32_t, 256> hits_{};
  std::deque<int32_t> chars_;
  ScriptedInput* script_ = nullptr;  // attached by the platform for tests and replays
  bool systemEvents_ = false;
  bool quitRequested_ = false;
  Joypads joypads_;
  InputInternals* internals_ = nullptr;
};

}  // namespace platform
