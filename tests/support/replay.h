// Replays: a seeded game driven by a script of inputs against the scripted clock, frame by
// frame (logic only, no drawing), so that a run can be reproduced tick for tick; and a hash of
// the state of play to pin or compare runs by.
//
// Script times are milliseconds after the replay's start. An event is fed when the clock has
// reached its time: at the start of each frame, and while one of the game's busy waits polls
// the keyboard (a tick that polls more than kPollsPerTick times with no event fed meanwhile is
// waiting; each further poll moves the clock on by 1 ms, so a key released later in the script
// ends the wait; with nothing left in the script, the window is closed instead).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing/input_scripted.h"

struct Game;

struct ReplayEvent {
  enum Kind : uint8_t { kKeyDown, kKeyUp, kChar, kJoy };
  int32_t at = 0;  // ms after the start
  Kind kind = kKeyDown;
  int32_t code = 0;          // key code or character code
  platform::JoyState joy{};  // kJoy: port 0 reads this from then on
};

class ReplayScript {
 public:
  ReplayScript& Down(int32_t at, int32_t key);
  ReplayScript& Up(int32_t at, int32_t key);
  // Down at `at`, up `holdMs` later.
  ReplayScript& Tap(int32_t at, int32_t key, int32_t holdMs = 20);
  // Every character at once; the name entry takes one per tick.
  ReplayScript& Type(int32_t at, const std::string& text);
  ReplayScript& Joy(int32_t at, float x, uint32_t buttons);
  ReplayScript& Add(const ReplayEvent& event);

  // In time order; events of the same time in the order they were added.
  const std::vector<ReplayEvent>& events() const { return events_; }

 private:
  std::vector<ReplayEvent> events_;
};

class Replay {
 public:
  static constexpr int32_t kStartMs = 100000;
  static constexpr int32_t kPollsPerTick = 32;
  static constexpr int32_t kHertz = 75;

  // Takes over the game's clock (scripted, at kStartMs), input source and joypad port 0. The
  // game should be freshly made and seeded; its mode is left as it is (Title by default).
  Replay(Game& g, ReplayScript script);
  ~Replay();
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  // One frame of logic, 1000/75 ms after the last (or later, after a wait). True when the
  // game asks to shut down.
  bool Frame();
  // Frames until at least `ticks` logic ticks have run in all, or shutdown.
  void RunTicks(int64_t ticks);

  // Events decided as the run goes (a scripted player): fed at the next frame, and recorded,
  // so that script() replays this very run.
  void Now(ReplayEvent event);
  void PressNow(int32_t key);
  void ReleaseNow(int32_t key);
  void TypeNow(const std::string& text);

  const ReplayScript& script() const { return script_; }
  int64_t ticks() const { return ticks_; }
  int32_t frames() const { return frames_; }
  int32_t elapsedMs() const;  // the clock, in ms after the start

 private:
  void FeedDue();
  void Poll(platform::ScriptedInput& input);
  int32_t NextFrameAt() const;

  Game& g_;
  ReplayScript script_;
  size_t next_ = 0;  // first event not yet fed
  platform::JoyState joy_{};
  int32_t lastFrameAt_ = 0;  // ms after the start
  int32_t frames_ = 0;
  int64_t ticks_ = 0;
  int32_t pollsThisTick_ = 0;
  int32_t pollTick_ = -1;
  int32_t pollFrame_ = -1;
};

// Everything that makes one state of play differ from another.
struct PlayState {
  int32_t score = 0;
  int32_t wave = 0;
  int32_t lives = 0;
  int32_t gameMode = 0;
  size_t aliens = 0;
  size_t shots = 0;
  size_t bombs = 0;
  size_t explosions = 0;
  bool capsule = false;
  uint64_t hash = 0;  // of the above and of every position, counter and the random state
};
PlayState CapturePlayState(const Game& g);
uint64_t StateHash(const Game& g);
