// The input of tests and replays: events handed in as if the system had sent them, a poll
// called at the start of every keyboard call (after the system's own events), and joypad
// readings in place of a device's. It stands beside the system's input, attached to it when
// the platform is made with PlatformOptions::scriptedInput; the game never sees it.
#pragma once
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <utility>

#include "platform/input/input.h"

namespace platform {

class ScriptedInput {
 public:
  explicit ScriptedInput(Input& input) : input_(input) { input_.script_ = this; }
  ~ScriptedInput() { input_.script_ = nullptr; }
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  // One event, taken at once.
  void Feed(const InputEvent& event) { input_.Take(event); }
  // Called at the start of every keyboard call (a replay's script, a test's key releases);
  // empty to stop.
  void SetPoll(std::function<void(ScriptedInput&)> poll) { poll_ = std::move(poll); }
  // Replaces a port's device reading; null lifts it.
  void SetJoy(int32_t port, const JoyState* state) { input_.joypads_.SetOverride(port, state); }

 private:
  friend class Input;
  void Poll() {
    if (poll_) poll_(*this);
  }
  Input& input_;
  std::function<void(ScriptedInput&)> poll_;
};

// A platform's input, made scripted by its options; throws std::bad_cast when it is not.
inline ScriptedInput& Scripted(Input& input) {
  if (input.script_ == nullptr) throw std::bad_cast();
  return *input.script_;
}

}  // namespace platform
