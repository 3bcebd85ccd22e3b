#include "soak/soak_bot.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

#include "devices/saved_files.h"
#include "devices/sound.h"
#include "platform/testing/clock_scripted.h"
#include "presentation/font.h"
#include "presentation/graphics.h"
#include "presentation/star.h"
#include "shell/frame_loop.h"
#include "shell/modes.h"
#include "shell/random.h"
#include "shell/startup.h"
#include "support/bot.h"
#include "support/replay.h"
#include "support/test_world.h"

namespace {

constexpr int32_t kSpace = 32, kEscape = 27, kLeft = 37, kRight = 39, kZ = 90, kX = 88, kP = 80,
                  kAlt = 164, kM = 77, kJ = 74;
constexpr int32_t kStartMs = 100000;
constexpr int32_t kHertz = 75;
// More key reads in one tick than any tick of the game makes: one of its busy waits.
constexpr int32_t kPollsPerTick = 32;
constexpr int32_t kNever = std::numeric_limits<int32_t>::max();
constexpr int32_t kCountdown = 750;
// What the player types: letters in both cases, the rest of the name set, characters outside
// it, and Backspace.
constexpr std::string_view kNamePool = "abcdefghijklmnopqrstuvwxyzQXZ0123456789. -&!,~\b\b";

int64_t ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / 1024;
}

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull + (h >> 29); }

// What StateHash leaves out: the stars, the timed messages, the sound records, the flags and
// the clock.
uint64_t FullHash(const Game& g) {
  uint64_t h = StateHash(g);
  g.starList.ForEach([&](const star& s) {
    h = Mix(h, static_cast<uint64_t>(s.x));
    h = Mix(h, std::bit_cast<uint32_t>(s.y));
  });
  g.hudList.ForEach([&](const hudMessage& m) {
    h = Mix(h, std::hash<std::string>{}(m.text));
    h = Mix(h, static_cast<uint32_t>(m.startTime));
  });
  for (int64_t v : {static_cast<int64_t>(g.fxList.size()), int64_t{g.musicOn},
                    int64_t{g.joypadEnable}, int64_t{g.gameTime}, int64_t{g.systemTime}})
    h = Mix(h, static_cast<uint64_t>(v));
  return h;
}

// A fresh game set up as start-up leaves it, without the display: pictures (so collisions
// are pixel-exact), font widths, sounds on the silent output, stars, a table that a short
// game can enter, the music playing.
struct SoakWorld : TestWorld {
  SoakWorld(int32_t seed, int32_t mixerRate) : TestWorld({.seed = seed, .mixRate = mixerRate}) {
    loaded = LoadAllImages(g) && LoadSounds(g);
    MeasureFont(g);
    for (int32_t i = 0; i < 10; ++i) {
      g.hiScores[i] = 450 - 50 * i;
      g.hiNames[i] = "SOAK";
    }
    star::CreateAll(g);
    g.player = human{};
    g.musicChannel = fx::Play(g, g.music, 0.7f, 0);
    g.gameMode = Title;
  }
  bool loaded = false;
};

class SoakPlayer {
 public:
  SoakPlayer(Game& g, int32_t seed, bool musicStaysOn, SoakFigures& f)
      : g_(g), f_(f), musicStaysOn_(musicStaysOn) {
    rnd_.SeedRnd(seed ^ 0x5eed);
    platform::Scripted(g_.pf.clock).Set(kStartMs);
    g_.systemTime = kStartMs;
    g_.gameTime = kStartMs;
    platform::Scripted(g_.pf.input).SetPoll([this](platform::ScriptedInput& in) { Poll(in); });
  }
  ~SoakPlayer() { platform::Scripted(g_.pf.input).SetPoll({}); }
  SoakPlayer(const SoakPlayer&) = delete;
  SoakPlayer& operator=(const SoakPlayer&) = delete;

  // One frame: the clock moved on, this frame's presses, the frame's logic. True on shutdown.
  bool Frame(bool finishing) {
    const int32_t step =
        static_cast<int32_t>((f_.frames + 1) * 1000 / kHertz - f_.frames * 1000 / kHertz);
    // After a wait the clock has run on; the frame starts after it.
    frameAt_ = std::max(frameAt_ + step, Now() + 1);
    platform::Scripted(g_.pf.clock).Set(kStartMs + frameAt_);
    FeedDue();
    Decide(finishing);
    const bool quit = RunFrameLogic(g_);
    f_.frames += 1;
    f_.ticks += g_.logicCount;
    f_.simulatedMs = Now();
    Watch();
    return quit;
  }

 private:
  struct Timed {
    int32_t at;
    platform::InputEvent event;
  };
  enum class Style { kAim, kWander, kUnderBombs };

  int32_t Now() const { return g_.MilliSecs() - kStartMs; }
  int32_t Between(int32_t a, int32_t b) { return rnd_.Rand(a, b); }
  bool Chance(int32_t percent) { return rnd_.Rand(1, 100) <= percent; }

  void Fault(const std::string& what) {
    if (f_.fault.empty())
      f_.fault = what + " (frame " + std::to_string(f_.frames) + ", mode " +
                 std::to_string(g_.gameMode) + ")";
  }

  // ---- Keys -------------------------------------------------------------------------------

  void Feed(platform::InputEvent::Kind kind, int32_t code) {
    platform::Scripted(g_.pf.input).Feed({kind, code, false});
  }
  // Down now, up `ms` later (at once for 0: a hit that is never seen held).
  void Hold(int32_t key, int32_t ms) {
    Feed(platform::InputEvent::kKeyDown, key);
    Later(ms, {platform::InputEvent::kKeyUp, key, false});
  }
  void Later(int32_t ms, platform::InputEvent e) {
    if (ms <= 0) {
      platform::Scripted(g_.pf.input).Feed(e);
      return;
    }
    const Timed t{Now() + ms, e};
    pending_.insert(std::upper_bound(pending_.begin(), pending_.end(), t,
                                     [](const Timed& a, const Timed& b) { return a.at < b.at; }),
                    t);
  }
  void Type(const std::string& text) {
    for (unsigned char c : text) Feed(platform::InputEvent::kChar, c);
  }
  void Set(int32_t key, bool down) {
    bool& held = held_[key];
    if (held == down) return;
    held = down;
    Feed(down ? platform::InputEvent::kKeyDown : platform::InputEvent::kKeyUp, key);
  }
  // After a change of mode, a pause or a resume the game has forgotten every held key.
  void ReleaseAll() {
    for (int32_t key : {kLeft, kRight, kZ, kX, kSpace}) {
      held_[key] = false;
      Feed(platform::InputEvent::kKeyUp, key);
    }
  }

  void FeedDue() {
    while (!pending_.empty() && pending_.front().at <= Now()) {
      platform::Scripted(g_.pf.input).Feed(pending_.front().event);
      pending_.erase(pending_.begin());
      pollsThisTick_ = 0;  // something changed: a wait may be over
    }
  }

  // Inside every key read of the game, ticks and busy waits alike.
  void Poll(platform::ScriptedInput& in) {
    Peaks();
    if (pollFrame_ != f_.frames || pollTick_ != g_.logicCount) {
      pollFrame_ = f_.frames;
      pollTick_ = g_.logicCount;
      pollsThisTick_ = 0;
    }
    if (++pollsThisTick_ > kPollsPerTick) {
      if (pending_.empty()) {
        // Nothing will let go of the key it waits for: get out rather than hang.
        Fault("a busy wait with no release to come");
        for (int32_t key : {kSpace, kP}) in.Feed({platform::InputEvent::kKeyUp, key, false});
        return;
      }
      platform::Scripted(g_.pf.clock).Advance(1);  // time passes while the key is held
    }
    FeedDue();
  }

  // ---- Figures and rules --------------------------------------------------------------------

  void Peaks() {
    f_.peakAliens = std::max(f_.peakAliens, g_.alienList.size());
    f_.peakShots = std::max(f_.peakShots, g_.shotList.size());
    f_.peakBombs = std::max(f_.peakBombs, g_.bombList.size());
    f_.peakExplosions = std::max(f_.peakExplosions, g_.explosionList.size());
    f_.peakFx = std::max(f_.peakFx, g_.fxList.size());
    f_.peakHud = std::max(f_.peakHud, g_.hudList.size());
  }

  void Watch() {
    Peaks();
    const human& p = g_.player;
    if (g_.gameMode < Title || g_.gameMode > NameEntry) Fault("no such mode");
    if (g_.gamePause != 0 && g_.gameMode != Playing) Fault("paused outside a game");
    if (static_cast<size_t>(g_.shotCount) != g_.shotList.size()) Fault("shots miscounted");
    if (g_.gameMode == Playing || g_.gameMode == GameOver) {
      if (static_cast<size_t>(g_.aliens) != g_.alienList.size()) Fault("aliens miscounted");
      if (p.x < 32 || p.x > 992) Fault("the cannon left its track");
    }
    if (p.lives < 0) Fault("negative lives");
    if (g_.joypadEnable != 0) Fault("the joypad was enabled without a joypad");
    if (g_.gameMode == Playing && g_.gamePause == 0) {
      if (p.lives < lives_) f_.livesLost += 1;
      if (g_.wave > wave_) f_.wavesCleared += g_.wave - wave_;
    }
    if (g_.powerUp && !capsule_) f_.capsules += 1;
    capsule_ = g_.powerUp != nullptr;
    lives_ = p.lives;
    wave_ = g_.wave;
    f_.bestScore = std::max(f_.bestScore, p.score);
    f_.bestWave = std::max(f_.bestWave, g_.wave);
  }

  // ---- Decisions ----------------------------------------------------------------------------

  void Decide(bool finishing) {
    if (finishing && !hurry_) {
      hurry_ = true;  // whatever was planned next happens now
      actAt_ = std::min(actAt_, Now());
    }
    const int32_t state = g_.gameMode * 2 + (g_.gamePause != 0 ? 1 : 0);
    if (state != state_) {
      Leave(state_);
      state_ = state;
      Enter();
    }
    switch (g_.gameMode) {
      case Title:
        TitleFrame(finishing);
        break;
      case Playing:
        if (g_.gamePause != 0)
          PausedFrame();
        else
          PlayingFrame(finishing);
        break;
      case GameOver:
        GameOverFrame(finishing);
        break;
      case NameEntry:
        NameEntryFrame(finishing);
        break;
      default:
        break;
    }
  }

  void Leave(int32_t state) {
    if (state != GameOver * 2) return;
    // The countdown lasts its 750 ticks unless Space ended it once it was below 600.
    const int64_t lasted = f_.ticks - enteredAtTick_;
    if (spaceCounted_) {
      f_.gameOversSkipped += 1;
      if (lasted > kCountdown + kMaxTicksPerFrame || lasted < 150 - kMaxTicksPerFrame)
        Fault("Space ended the countdown after " + std::to_string(lasted) + " ticks");
    } else {
      f_.gameOversFull += 1;
      if (std::abs(lasted - kCountdown) > kMaxTicksPerFrame)
        Fault("the countdown lasted " + std::to_string(lasted) + " ticks");
    }
  }

  void Enter() {
    ReleaseAll();
    actAt_ = Now();
    enteredAtTick_ = f_.ticks;
    switch (g_.gameMode) {
      case Title:
        f_.titles += 1;
        actAt_ = Now() + Between(100, 2500);
        titleKeys_.clear();
        for (int32_t key : {kM, kJ, kM})
          if (Chance(30) && !(key == kM && musicStaysOn_)) titleKeys_.push_back(key);
        break;
      case Playing:
        if (g_.gamePause != 0) {
          actAt_ = Now() + Between(200, 4000);
        } else if (!inGame_) {
          inGame_ = true;
          f_.games += 1;
          gameEndsAt_ = Now() + (Chance(40) ? Between(3000, 40000) : Between(60000, 240000));
          pauseAt_ = Now() + Between(2000, 30000);
          styleUntil_ = Now();
        }
        break;
      case GameOver:
        inGame_ = false;
        spaceCounted_ = false;
        // Half the countdowns are cut short, some of them after an early press that is ignored.
        actAt_ = Chance(50) ? Now() + Between(0, 2900) : kNever;
        break;
      case NameEntry:
        f_.nameEntries += 1;
        name_ = MakeName();
        typed_ = 0;
        burst_ = Chance(40);
        actAt_ = Now() + Between(50, 1500);
        break;
      default:
        break;
    }
  }

  void TitleFrame(bool finishing) {
    if (Now() < actAt_) return;
    actAt_ = Now() + 1000;  // again later if the press did not take
    if (finishing) {
      Hold(kEscape, 20);
      return;
    }
    // A few of the title screen's own keys first, then the start.
    const int32_t key = titleKeys_.empty() ? kSpace : titleKeys_.back();
    if (!titleKeys_.empty()) titleKeys_.pop_back();
    if (key == kM || key == kJ) {
      Hold(key, Between(0, 400));  // held or not, one toggle
      (key == kM ? f_.musicToggles : f_.joypadKeys) += 1;
      actAt_ = Now() + Between(100, 1500);
      return;
    }
    // The game waits while Space is still held, then catches up.
    const int32_t hold = Chance(25) ? 0 : Chance(80) ? Between(5, 400) : Between(400, 2000);
    Hold(kSpace, hold);
    if (hold > 0) f_.startWaits += 1;
  }

  void PlayingFrame(bool finishing) {
    if (finishing || Now() >= gameEndsAt_) {
      if (Now() >= actAt_) {
        Hold(kEscape, 20);
        f_.escapesInPlay += 1;
        actAt_ = Now() + 500;
      }
      return;
    }
    if (Now() >= pauseAt_) {
      pauseAt_ = Now() + Between(2000, 30000);
      if (Chance(70)) {
        Hold(kP, Between(1, 600));  // the game waits for it to come up
        f_.pausesWithP += 1;
      } else {
        Hold(kAlt, Between(0, 300));  // pauses at once, without a wait
        f_.pausesWithAlt += 1;
      }
      return;
    }
    if (Now() >= styleUntil_) {
      const int32_t r = Between(1, 100);
      style_ = r <= 55 ? Style::kAim : r <= 85 ? Style::kWander : Style::kUnderBombs;
      styleUntil_ = Now() + Between(1000, 8000);
      wanderDir_ = Between(-2, 2);
    }
    int32_t target = bot::kNowhere;
    bool fire = false;
    const int32_t x = g_.player.x;
    switch (style_) {
      case Style::kAim:
        target = bot::Aim(g_);
        // The last alien: one careful shot at a time, for the skill shot's capsule.
        fire = target != bot::kNowhere &&
               (g_.aliens == 1 ? g_.shotCount == 0 && std::abs(target - x) <= 2
                               : std::abs(target - x) <= 12);
        // Then under the capsule to catch it.
        if (g_.powerUp) target = g_.powerUp->x;
        break;
      case Style::kWander:
        if (Chance(3)) wanderDir_ = Between(-2, 2);
        fire = Chance(30);
        break;
      case Style::kUnderBombs:
        target = bot::UnderABomb(g_);
        break;
    }
    const int32_t dir = style_ == Style::kWander ? wanderDir_ : bot::Toward(g_, target, true);
    const bool second = Chance(50);  // one key a side or the other
    Set(kRight, dir == 2 || (dir == 1 && second));
    Set(kX, dir == 2 || (dir == 1 && !second));
    Set(kLeft, dir == -2 || (dir == -1 && second));
    Set(kZ, dir == -2 || (dir == -1 && !second));
    // A held trigger re-fires slowly; tapping fires on every press.
    Set(kSpace, fire && !held_[kSpace]);
  }

  void PausedFrame() {
    if (Now() < actAt_) return;
    const int32_t which = Between(0, 2);  // Escape resumes as well: it does not end the game
    Hold(std::array<int32_t, 3>{kEscape, kP, kSpace}[which], Between(0, 200));
    f_.resumes[which] += 1;
    actAt_ = Now() + 1000;
  }

  void GameOverFrame(bool finishing) {
    if (finishing) actAt_ = std::min(actAt_, Now() + 100);
    if (Now() < actAt_) return;
    // The countdown is decremented before Space is asked, so a press now counts from 600 + 1.
    if (g_.gameOver > 600 + kMaxTicksPerFrame) {
      Hold(kSpace, Between(0, 100));
      f_.earlySpaces += 1;
      actAt_ = Now() + Between(300, 2000);
    } else if (g_.gameOver <= 600) {
      Hold(kSpace, Between(0, 100));
      spaceCounted_ = true;
      actAt_ = Now() + 1000;
    }
  }

  void NameEntryFrame(bool finishing) {
    if (finishing && typed_ < name_.size()) {
      name_ = "\r";
      typed_ = 0;
    }
    if (Now() < actAt_) return;
    if (typed_ >= name_.size()) {
      Type("\r");  // still here: the Enter was lost
      Fault("the name entry did not end on Enter");
      actAt_ = Now() + 1000;
      return;
    }
    const size_t n = burst_ ? name_.size() - typed_ : 1;
    const std::string part = name_.substr(typed_, n);
    f_.backspaces += static_cast<int32_t>(std::count(part.begin(), part.end(), '\b'));
    Type(part);
    typed_ += n;
    actAt_ = typed_ >= name_.size() ? Now() + 1000 : Now() + Between(0, 300);
  }

  std::string MakeName() {
    std::string name;
    if (Chance(15)) name.assign(static_cast<size_t>(Between(25, 40)), 'w');  // past the width
    const int32_t n = Between(0, 14);
    const auto last = static_cast<int32_t>(kNamePool.size()) - 1;
    for (int32_t i = 0; i < n; ++i) {
      name += kNamePool[static_cast<size_t>(Between(0, last))];
      if (Chance(15)) name += "x\b";  // a slip, put right
    }
    return name + "\r";
  }

  Game& g_;
  SoakFigures& f_;
  const bool musicStaysOn_;
  Random rnd_;
  std::vector<Timed> pending_;  // in time order
  std::array<bool, 256> held_{};
  int32_t frameAt_ = 0;
  int64_t pollFrame_ = -1;
  int32_t pollTick_ = -1;
  int32_t pollsThisTick_ = 0;

  int32_t state_ = -1;
  int32_t actAt_ = 0;
  int64_t enteredAtTick_ = 0;
  bool inGame_ = false;
  int32_t gameEndsAt_ = 0;
  int32_t pauseAt_ = 0;
  Style style_ = Style::kAim;
  int32_t styleUntil_ = 0;
  int32_t wanderDir_ = 0;
  bool spaceCounted_ = false;
  std::vector<int32_t> titleKeys_;  // taken from the back
  std::string name_;
  size_t typed_ = 0;
  bool burst_ = false;
  bool hurry_ = false;
  int32_t lives_ = 0;
  bool capsule_ = false;
  int32_t wave_ = 0;
};

}  // namespace

SoakFigures RunSoak(int32_t seed, int64_t ticks, const SoakOptions& options) {
  SoakFigures f;
  SoakWorld w(seed, options.mixerRate);
  if (!w.loaded) {
    f.fault = "the pictures or sounds did not load";
    return f;
  }
  SoakPlayer player(w.g, seed, options.musicStaysOn, f);
  f.rssStartKb = ResidentKb();
  while (f.ticks < ticks) {
    if (player.Frame(false)) {
      f.fault = "the game shut down in the middle of the run";
      return f;
    }
    if (options.afterFrame) options.afterFrame(w.g, f.simulatedMs);
    if (f.rssWarmKb == 0 && f.ticks >= ticks / 10) f.rssWarmKb = ResidentKb();
  }
  // Out through the title screen: finish what is going on, then Escape.
  for (int32_t frame = 0; frame < 100000 && !f.quitCleanly; ++frame)
    f.quitCleanly = player.Frame(true);
  f.rssEndKb = ResidentKb();
  f.hash = FullHash(w.g);
  if (!f.quitCleanly) return f;

  ShutDown(w.g);
  const auto scores = w.g.hiScores;
  const auto names = w.g.hiNames;
  ReadScores(w.g);
  f.scoresSaved = w.g.hiScores == scores && w.g.hiNames == names;
  return f;
}

std::string Describe(const SoakFigures& f) {
  std::ostringstream s;
  s << "ticks " << f.ticks << " in " << f.frames << " frames (" << f.simulatedMs / 1000
    << " s simulated)\n"
    << "modes: title " << f.titles << ", games " << f.games << " (start waits " << f.startWaits
    << "), pauses with P " << f.pausesWithP << " / left Alt " << f.pausesWithAlt
    << ", resumes by Escape/P/Space " << f.resumes[0] << "/" << f.resumes[1] << "/" << f.resumes[2]
    << ", Escape in play " << f.escapesInPlay << ",\n"
    << "       game over cut by Space " << f.gameOversSkipped << " / full " << f.gameOversFull
    << " (early Spaces ignored " << f.earlySpaces << "), name entries " << f.nameEntries
    << " (Backspaces " << f.backspaces << "), music toggles " << f.musicToggles << ", J "
    << f.joypadKeys << "\n"
    << "play: waves cleared " << f.wavesCleared << ", lives lost " << f.livesLost << ", capsules "
    << f.capsules << ", best score " << f.bestScore << ", best wave " << f.bestWave << "\n"
    << "peak lists: aliens " << f.peakAliens << ", shots " << f.peakShots << ", bombs "
    << f.peakBombs << ", explosions " << f.peakExplosions << ", fx " << f.peakFx << ", hud "
    << f.peakHud << "\n"
    << "resident memory: start " << f.rssStartKb << " KiB, after a tenth " << f.rssWarmKb
    << " KiB, end " << f.rssEndKb << " KiB\n"
    << "state hash " << f.hash << (f.fault.empty() ? "" : "\nfault: " + f.fault);
  return s.str();
}
