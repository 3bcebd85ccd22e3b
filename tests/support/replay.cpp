/*
 * Plays a script of timed input events into a game on a scripted clock, so the same script can
 * drive the same run again. Frame sets the clock to the next frame's start, feeds the events due
 * by then and runs that frame's logic. While the logic polls the input, Poll feeds events too, and
 * it moves the clock on when the game sits in a wait. Event times are milliseconds since the
 * replay's start. StateHash and CapturePlayState boil the game down to values by which two runs
 * can be compared.
 */
#include "support/replay.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/testing/clock_scripted.h"
#include "shell/frame_loop.h"
#include "shell/game.h"

namespace {
struct Hasher {  // FNV-1a, 64 bits
  uint64_t h = 0xcbf29ce484222325ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  }
  // Widened to eight bytes, so a field hashes alike whatever its integer width.
  void I(int64_t v) { Bytes(&v, sizeof v); }
  // Hashes the bit pattern, so even the smallest rounding difference shows.
  void F(float v) { I(std::bit_cast<uint32_t>(v)); }
};
}  // namespace

ReplayScript& ReplayScript::Add(const ReplayEvent& event) {
  // Stable: after every event of the same time or earlier.
  auto at =
      std::upper_bound(events_.begin(), events_.end(), event,
                       [](const ReplayEvent& a, const ReplayEvent& b) { return a.at < b.at; });
  events_.insert(at, event);
  return *this;
}

ReplayScript& ReplayScript::Down(int32_t at, int32_t key) {
  return Add({at, ReplayEvent::kKeyDown, key, {}});
}

ReplayScript& ReplayScript::Up(int32_t at, int32_t key) {
  return Add({at, ReplayEvent::kKeyUp, key, {}});
}

ReplayScript& ReplayScript::Tap(int32_t at, int32_t key, int32_t holdMs) {
  return Down(at, key).Up(at + holdMs, key);
}

// All characters share one time and keep their order because Add is stable; unsigned char keeps
// codes above 127 positive.
ReplayScript& ReplayScript::Type(int32_t at, const std::string& text) {
  for (unsigned char c : text) Add({at, ReplayEvent::kChar, c, {}});
  return *this;
}

ReplayScript& ReplayScript::Joy(int32_t at, float x, uint32_t buttons) {
  ReplayEvent e{at, ReplayEvent::kJoy, 0, {}};
  e.joy.axes[0] = x;
  e.joy.buttons = buttons;
  return Add(e);
}

// The game's times start level with the clock, so the first frame sees no jump. The poll callback
// holds this object's address: the replay must not move while installed, and the game must outlive
// it.
Replay::Replay(Game& g, ReplayScript script) : g_(g), script_(std::move(script)) {
  platform::Scripted(g_.pf.clock).Set(kStartMs);
  g_.systemTime = kStartMs;
  g_.gameTime = kStartMs;
  platform::Scripted(g_.pf.input).SetPoll([this](platform::ScriptedInput& input) { Poll(input); });
  platform::Scripted(g_.pf.input).SetJoy(0, &joy_);
}

Replay::~Replay() {
  platform::Scripted(g_.pf.input).SetPoll({});
  platform::Scripted(g_.pf.input).SetJoy(0, nullptr);
}

int32_t Replay::elapsedMs() const { return g_.MilliSecs() - kStartMs; }

int32_t Replay::NextFrameAt() const {
  // 1000/75 ms a frame: 13, 13, 14, ... so that frame n starts at n * 1000 / 75.
  const int64_t n = frames_;
  const int32_t step = static_cast<int32_t>((n + 1) * 1000 / kHertz - n * 1000 / kHertz);
  // After a wait, a moment later than any the wait reached: what is decided between frames is
  // then never fed earlier when the recording is replayed.
  return std::max(lastFrameAt_ + step, elapsedMs() + 1);
}

void Replay::FeedDue() {
  platform::ScriptedInput& input = platform::Scripted(g_.pf.input);
  const int32_t now = elapsedMs();
  const std::vector<ReplayEvent>& events = script_.events();
  while (next_ < events.size() && events[next_].at <= now) {
    const ReplayEvent& e = events[next_++];
    pollsThisTick_ = 0;  // something happened: a wait may be over
    switch (e.kind) {
      case ReplayEvent::kKeyDown:
        input.Feed({platform::InputEvent::kKeyDown, e.code, false});
        break;
      case ReplayEvent::kKeyUp:
        input.Feed({platform::InputEvent::kKeyUp, e.code, false});
        break;
      case ReplayEvent::kChar:
        input.Feed({platform::InputEvent::kChar, e.code, false});
        break;
      case ReplayEvent::kJoy:
        joy_ = e.joy;
        input.SetJoy(0, &joy_);
        break;
    }
  }
}

// Counts the polls within one logic tick. Past the limit each further poll adds 1 ms, until an
// event falls due and FeedDue sets the count back to zero.
void Replay::Poll(platform::ScriptedInput& input) {
  if (pollFrame_ != frames_ || pollTick_ != g_.logicCount) {
    pollFrame_ = frames_;
    pollTick_ = g_.logicCount;
    pollsThisTick_ = 0;
  }
  if (++pollsThisTick_ > kPollsPerTick) {
    // A busy wait: let time pass so that the script can end it.
    if (next_ >= script_.events().size()) {
      // Nothing left to end it: leave as a closed window would.
      input.Feed({platform::InputEvent::kQuit, 0, false});
      return;
    }
    platform::Scripted(g_.pf.clock).Advance(1);
  }
  FeedDue();
}

bool Replay::Frame() {
  lastFrameAt_ = NextFrameAt();
  platform::Scripted(g_.pf.clock).Set(kStartMs + lastFrameAt_);
  FeedDue();
  const bool quit = RunFrameLogic(g_);
  frames_ += 1;
  // Read after the logic has run, when logicCount holds the ticks of this frame.
  ticks_ += g_.logicCount;
  return quit;
}

// The target counts from the replay's start: RunTicks(100) and then RunTicks(150) adds about 50.
// Frames run whole, so the total may overshoot.
void Replay::RunTicks(int64_t ticks) {
  while (ticks_ < ticks) {
    if (Frame()) return;
  }
}

// The chosen time is later than the present, and events already fed are not, so the insertion
// lands at or after next_ and shifts none of them.
void Replay::Now(ReplayEvent event) {
  event.at = NextFrameAt();
  script_.Add(event);
}

void Replay::PressNow(int32_t key) { Now({0, ReplayEvent::kKeyDown, key, {}}); }
void Replay::ReleaseNow(int32_t key) { Now({0, ReplayEvent::kKeyUp, key, {}}); }
void Replay::TypeNow(const std::string& text) {
  for (unsigned char c : text) Now({0, ReplayEvent::kChar, c, {}});
}

uint64_t StateHash(const Game& g) {
  Hasher h;
  const human& p = g.player;
  for (int32_t v : {p.x, p.y, p.score, p.lives, p.shield, p.respawn, p.power}) h.I(v);
  for (int32_t v : {g.gameMode, g.gamePause, g.gameOver, g.wave, g.aliens, g.alienDir, g.shotCount,
                    g.bonusWait, g.bonusAttempt, g.waveBonus, g.fireDelay, g.hiPos})
    h.I(v);
  h.I(static_cast<int64_t>(g.rnd.state()));
  g.alienList.ForEach([&](const alien& a) {
    for (int32_t v : {a.x, a.y, a.frame, a.frameTimer, a.frameStep}) h.I(v);
  });
  // Marks the end of a list, so equal numbers split differently between two lists do not run
  // together.
  h.I(-1);
  g.shotList.ForEach([&](const bullet& s) {
    for (int32_t v : {s.x, s.y, s.dx}) h.I(v);
  });
  h.I(-1);
  g.bombList.ForEach([&](const bomb& b) {
    h.F(b.x);
    h.F(b.dx);
    h.I(b.y);
  });
  h.I(-1);
  g.explosionList.ForEach([&](const explosion& e) {
    for (int32_t v : {e.x, e.y, e.dx, e.frame, e.frameTimer, e.big}) h.I(v);
  });
  h.I(-1);
  if (g.powerUp) {
    const bonus& b = *g.powerUp;
    for (int32_t v : {b.x, b.y, b.kind}) h.I(v);
    h.F(b.glow);
    h.F(b.glowStep);
  }
  for (size_t i = 0; i < g.hiScores.size(); ++i) {
    h.I(g.hiScores[i]);
    h.Bytes(g.hiNames[i].data(), g.hiNames[i].size());
    h.I(-1);
  }
  return h.h;
}

PlayState CapturePlayState(const Game& g) {
  PlayState s;
  s.score = g.player.score;
  s.wave = g.wave;
  s.lives = g.player.lives;
  s.gameMode = g.gameMode;
  s.aliens = g.alienList.size();
  s.shots = g.shotList.size();
  s.bombs = g.bombList.size();
  s.explosions = g.explosionList.size();
  s.capsule = g.powerUp != nullptr;
  s.hash = StateHash(g);
  return s;
}
