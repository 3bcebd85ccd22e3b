// Whole games run headless on the real pictures: a recorded script replayed tick for tick
// with its final state pinned, and a game played to its end by a scripted player, from the
// title screen through cleared waves, a life lost to a bomb and game over, to a name in the
// table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "presentation/font.h"
#include "presentation/graphics.h"
#include "shell/high_scores.h"
#include "shell/modes.h"
#include "support/bot.h"
#include "support/replay.h"
#include "support/test_world.h"

namespace {

constexpr int32_t kSpace = 32, kLeft = 37, kRight = 39, kZ = 90, kX = 88;

struct Seeded : TestWorld {
  explicit Seeded(int32_t seed) : TestWorld({.seed = seed}) {
    EXPECT_TRUE(LoadAllImages(g));
    MeasureFont(g);
    DefaultHighScores(g);
  }
};

// Start with a held Space, then sweep to and fro firing in bursts, for about 40 seconds.
ReplayScript SweepAndFire() {
  ReplayScript s;
  s.Tap(0, kSpace, 200);  // the game waits while it is held
  for (int32_t at = 400; at < 40000; at += 2400) {
    s.Tap(at, kRight, 900).Tap(at + 1200, kLeft, 900);
    s.Tap(at + 1000, kZ, 100).Tap(at + 2200, kX, 150);
    for (int32_t f = at; f < at + 2400; f += 160) s.Tap(f, kSpace, 40);
  }
  return s;
}

TEST(Replay, ARecordedScriptReproducesTheRunTickForTickAndEndsWhereItIsPinned) {
  Seeded a(20240611);
  Seeded b(20240611);
  Replay ra(a.g, SweepAndFire());
  Replay rb(b.g, SweepAndFire());
  ra.Frame();  // the start waits 200 ms for Space to come up ...
  EXPECT_EQ(a.g.gameMode, Playing);
  EXPECT_GE(ra.elapsedMs(), 200);
  rb.Frame();
  for (int f = 0; f < 400; ++f) {  // ... and the ticks catch up, 13 a frame
    ra.Frame();
    rb.Frame();
    ASSERT_EQ(StateHash(a.g), StateHash(b.g)) << "frame " << f;
  }
  ra.RunTicks(9000);
  rb.RunTicks(9000);
  const PlayState s = CapturePlayState(a.g);
  EXPECT_EQ(s.hash, CapturePlayState(b.g).hash);
  EXPECT_EQ(ra.ticks(), rb.ticks());
  EXPECT_GE(ra.ticks(), 9000);

  // Pinned: any change to the rules of play, their order within a tick, the random draws or
  // the pictures' solid bodies moves these.
  EXPECT_EQ(s.gameMode, Playing);
  EXPECT_EQ(s.score, 228);  // wave 1 in over 30 s (no bonus), then 14 of wave 2 at 2 x 3
  EXPECT_EQ(s.wave, 2);
  EXPECT_EQ(s.lives, 3);
  EXPECT_EQ(s.aliens, 34u);
  EXPECT_EQ(s.shots, 2u);
  EXPECT_EQ(s.bombs, 2u);
  EXPECT_EQ(s.explosions, 6u);
  EXPECT_FALSE(s.capsule);
  EXPECT_EQ(s.hash, 15546711671850144494u);
}

// A player that aims where the alien will be when its shot gets there, taps fire as fast as
// it can, and after `waves` cleared waves walks under the bombs instead.
class ScriptedPlayer {
 public:
  ScriptedPlayer(Replay& r, const Game& g, int32_t waves) : r_(r), g_(g), waves_(waves) {}

  void Decide() {
    if (g_.gameMode != Playing) {
      Hold(0, false);
      return;
    }
    const int32_t target = g_.wave > waves_ ? bot::UnderTheLowestBomb(g_) : bot::Aim(g_);
    const bool fire = g_.wave <= waves_ && target != bot::kNowhere &&
                      std::abs(target - g_.player.x) <= 12 && !fireHeld_;
    Hold(bot::Toward(g_, target, false), fire);
  }

 private:
  void Key(int32_t key, bool down, bool& held) {
    if (down == held) return;
    held = down;
    if (down)
      r_.PressNow(key);
    else
      r_.ReleaseNow(key);
  }
  void Hold(int32_t dir, bool fire) {
    Key(kRight, dir > 0, right_);
    Key(kX, dir > 0, x_);
    Key(kLeft, dir < 0, left_);
    Key(kZ, dir < 0, z_);
    Key(kSpace, fire, fireHeld_);
  }

  Replay& r_;
  const Game& g_;
  int32_t waves_;
  bool right_ = false, x_ = false, left_ = false, z_ = false, fireHeld_ = false;
};

// A table that a short game can enter.
void LowTable(Game& g) {
  for (int i = 0; i < 10; ++i) g.hiScores[i] = 5000 - 500 * i;
}

TEST(WholeGame, PlayedToTheEndHeadlessFromTheTitleToANameInTheTable) {
  Seeded w(77);
  LowTable(w.g);
  Replay r(w.g, ReplayScript().Tap(0, kSpace, 30));
  ScriptedPlayer player(r, w.g, 2);

  bool bombKill = false;
  int32_t lives = 3;
  int32_t clearedAt[3] = {0, 0, 0};
  bool typed = false;
  std::vector<uint64_t> hashes;
  for (int frame = 0; frame < 60000 && !(typed && w.g.gameMode == Title); ++frame) {
    player.Decide();
    if (w.g.gameMode == NameEntry && !typed) {
      r.TypeNow("ace\r");
      typed = true;
    }
    ASSERT_FALSE(r.Frame());
    hashes.push_back(StateHash(w.g));
    if (w.g.wave >= 2 && w.g.wave <= 3 && clearedAt[w.g.wave - 1] == 0)
      clearedAt[w.g.wave - 1] = r.frames();
    // A life lost while the game goes on, with no alien down at the cannon's line: a bomb.
    if (w.g.gameMode == Playing && w.g.player.lives < lives) {
      bool invaded = false;
      w.g.alienList.ForEach([&](alien& a) { invaded = invaded || a.y >= 720; });
      bombKill = bombKill || !invaded;
    }
    if (w.g.gameMode == Playing) lives = w.g.player.lives;
  }
  EXPECT_GT(clearedAt[1], 0) << "wave 1 was not cleared";
  EXPECT_GT(clearedAt[2], 0) << "wave 2 was not cleared";
  EXPECT_TRUE(bombKill);
  ASSERT_TRUE(typed) << "the game did not reach the name entry";
  EXPECT_EQ(w.g.gameMode, Title);
  ASSERT_GE(w.g.hiPos, 0);
  EXPECT_EQ(w.g.hiNames[w.g.hiPos], "ACE");
  EXPECT_EQ(w.g.hiScores[w.g.hiPos], w.g.player.score);
  EXPECT_GT(w.g.player.score, 48 * 3);

  // The run's own recording plays the same game again.
  Seeded again(77);
  LowTable(again.g);
  Replay copy(again.g, r.script());
  while (copy.frames() < r.frames()) {
    copy.Frame();
    if (StateHash(again.g) != hashes[copy.frames() - 1]) {
      ADD_FAILURE() << "the replay parts from the run at frame " << copy.frames();
      break;
    }
  }
  EXPECT_EQ(StateHash(again.g), StateHash(w.g));
}

}  // namespace
