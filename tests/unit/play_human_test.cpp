// The cannon: movement with two keys per side and the stick's dead zone, the trigger's
// timing, the shot patterns of each power, and the loss of a life with respawn and shield.
#include <gtest/gtest.h>

#include <vector>

#include "play/human.h"
#include "support/test_world.h"

namespace {

// Drives the cannon through its own Update, with keys or a joypad state set beforehand, and reads
// the results from the shared game state. Shots, aliens and bombs are not updated, so position,
// fireDelay, respawn and shield change by the cannon's rules alone. Kill and Reset are called
// directly, and the ticks after a Kill are then counted through to the end of the shield.
constexpr int32_t kLeft = 37, kRight = 39, kZ = 90, kX = 88, kSpace = 32;

// Starts from Reset, so a test sets only what differs from a new game: x 512, three lives, power
// 0, no shield.
struct Fresh : TestWorld {
  Fresh() { g.player.Reset(g); }
  // Ticks of the cannon alone; returns the ticks (from 0) on which it fired.
  std::vector<int32_t> Ticks(int32_t n) {
    std::vector<int32_t> fired;
    for (int32_t t = 0; t < n; ++t) {
      // A change in the list's size marks a firing. This holds because no bullet update runs here
      // to remove shots.
      const size_t before = g.shotList.size();
      g.player.Update(g);
      if (g.shotList.size() != before) fired.push_back(t);
    }
    return fired;
  }
};

// Held keys add up, 2 pixels each, before the result is limited to 32..992: 990 + 4 gives 992 and
// 33 - 2 gives 32.
TEST(Cannon, MovesTwoPixelsPerKeyAndStopsAtItsEdges) {
  struct Case {
    const char* what;
    std::vector<int32_t> keys;
    int32_t from;
    int32_t to;
  };
  const Case cases[] = {
      {"right arrow", {kRight}, 500, 502},
      {"X", {kX}, 500, 502},
      {"right arrow and X together", {kRight, kX}, 500, 504},
      {"left arrow and Z together", {kLeft, kZ}, 500, 496},
      {"right arrow and Z cancel", {kRight, kZ}, 500, 500},
      {"all four cancel", {kRight, kX, kLeft, kZ}, 500, 500},
      {"nothing held", {}, 500, 500},
      {"4 px right from 990 stops at 992", {kRight, kX}, 990, 992},
      {"2 px left from 33 stops at 32", {kZ}, 33, 32},
      {"at 32 going left stays", {kLeft, kZ}, 32, 32},
  };
  for (const Case& c : cases) {
    Fresh w;
    w.g.player.x = c.from;
    for (int32_t k : c.keys) w.Press(k);
    w.g.player.Update(w.g);
    EXPECT_EQ(w.g.player.x, c.to) << c.what;
    EXPECT_EQ(w.g.player.y, 720) << c.what;
  }
}

// An axis of exactly 0.05 either way already moves the cannon. The step is 2 pixels however far
// the stick is pushed, so -1.0 goes no faster than -0.05.
TEST(Cannon, StickHasAnOpenDeadZoneOfFiveHundredthsAndIgnoresTheKeys) {
  struct Case {
    float axis;
    int32_t dx;
  };
  const Case cases[] = {{-0.05f, -2}, {0.05f, 2},  {-0.0499f, 0},  {0.0499f, 0},
                        {0.0f, 0},    {-1.0f, -2}, {0.9921875f, 2}};
  for (const Case& c : cases) {
    Fresh w;
    platform::JoyState joy;
    joy.axes[0] = c.axis;
    w.input.SetJoy(0, &joy);
    w.g.joypadEnable = 1;
    w.Press(kRight);  // the keys do nothing in the joypad setting
    w.Press(kX);
    w.g.player.Update(w.g);
    EXPECT_EQ(w.g.player.x, 512 + c.dx) << c.axis;
  }
}

TEST(Cannon, JoypadFiresWithEitherOfItsFirstTwoButtonsAndNotWithSpace) {
  // The values are bit masks: 1 and 2 are the first two buttons, 4 is the third. With 0 only Space
  // is held, which must not fire.
  for (uint32_t buttons : {0u, 1u, 2u, 4u}) {
    Fresh w;
    platform::JoyState joy;
    joy.buttons = buttons;
    w.input.SetJoy(0, &joy);
    w.g.joypadEnable = 1;
    w.Press(kSpace);
    w.g.player.Update(w.g);
    EXPECT_EQ(w.g.shotList.size(), buttons == 1u || buttons == 2u ? 1u : 0u) << buttons;
  }
}

// A shot leaves fireDelay at 75 and each held tick takes one off, so it reaches 0 on tick 75 and
// the next shot comes on 76.
TEST(Cannon, HeldFireShootsEvery76TicksAndAReleaseRearmsAtOnce) {
  Fresh w;
  w.Press(kSpace);
  EXPECT_EQ(w.Ticks(160), (std::vector<int32_t>{0, 76, 152}));

  Fresh tap;
  tap.Press(kSpace);
  std::vector<int32_t> fired = tap.Ticks(10);  // fires on 0, then counts down
  tap.Release(kSpace);
  // About 66 ticks of the delay remain here; a single update with the trigger up is enough to drop
  // them.
  tap.Ticks(1);  // one tick released
  tap.Press(kSpace);
  const std::vector<int32_t> again = tap.Ticks(1);
  EXPECT_EQ(fired, (std::vector<int32_t>{0}));
  EXPECT_EQ(again, (std::vector<int32_t>{0}));  // on the very tick it is held again
  EXPECT_EQ(tap.g.fireDelay, 75);
}

// The shots of one volley share a starting point and differ only in dx. The comparison also fixes
// their order in the list, the straight shot first at power 2.
TEST(Cannon, EachPowerFiresItsPatternFrom17PixelsAbove) {
  struct Case {
    int32_t power;
    std::vector<int32_t> dxs;
  };
  const Case cases[] = {{0, {0}}, {1, {-1, 1}}, {2, {0, -1, 1}}};
  for (const Case& c : cases) {
    Fresh w;
    w.g.player.x = 300;
    w.g.player.power = c.power;
    w.Press(kSpace);
    w.g.player.Update(w.g);
    std::vector<int32_t> dxs;
    w.g.shotList.ForEach([&](bullet& s) {
      dxs.push_back(s.dx);
      EXPECT_EQ(s.x, 300);
      EXPECT_EQ(s.y, 703);
    });
    EXPECT_EQ(dxs, c.dxs) << "power " << c.power;
    EXPECT_EQ(w.g.shotCount, static_cast<int32_t>(c.dxs.size()));
  }
}

// The two counters run one after the other: respawn takes 75 ticks, and only then does shield
// count its 375, so the protection lasts 450 ticks from the loss.
TEST(Cannon, KillWithLivesLeftRespawnsHiddenThenShieldedForItsFullTimeline) {
  Fresh w;
  w.g.player.x = 200;
  w.g.player.power = 2;
  w.g.player.Kill(w.g);
  const human& p = w.g.player;
  EXPECT_EQ(p.lives, 2);
  EXPECT_EQ(p.x, 512);
  EXPECT_EQ(p.shield, 375);
  EXPECT_EQ(p.respawn, 75);
  EXPECT_EQ(p.power, 0);
  EXPECT_EQ(w.g.gameOver, 0);
  ASSERT_EQ(w.g.explosionList.size(), 1u);
  const explosion& e = *w.g.explosionList.First();
  // The explosion must take its place before the cannon is moved back to 512.
  EXPECT_EQ(e.x, 200);  // where the cannon was
  EXPECT_EQ(e.big, 1);
  EXPECT_EQ(e.dx, 0);

  // Hidden: frozen with the trigger held, the trigger's count kept, the shield untouched.
  w.g.fireDelay = 30;
  w.Press(kSpace);
  w.Press(kRight);
  EXPECT_TRUE(w.Ticks(75).empty());
  EXPECT_EQ(p.x, 512);
  EXPECT_EQ(p.respawn, 0);
  EXPECT_EQ(p.shield, 375);
  EXPECT_EQ(w.g.fireDelay, 30);

  // Back: moves, counts the trigger down, and the shield runs out 375 ticks later.
  w.Ticks(1);
  EXPECT_EQ(p.x, 514);
  EXPECT_EQ(w.g.fireDelay, 29);
  EXPECT_EQ(p.shield, 374);
  // 374 - 373 leaves 1, so the shield is shown to last through its final tick.
  w.Ticks(373);
  EXPECT_EQ(p.shield, 1);
  w.Ticks(1);
  EXPECT_EQ(p.shield, 0);
}

// With no life left, Kill skips the whole respawn: position and power stay, and neither counter is
// started.
TEST(Cannon, KillOnTheLastLifeEndsTheGameWhereTheCannonStands) {
  Fresh w;
  w.g.player.lives = 1;
  w.g.player.x = 100;
  w.g.player.power = 1;
  w.g.player.Kill(w.g);
  EXPECT_EQ(w.g.player.lives, 0);
  EXPECT_EQ(w.g.gameOver, 1);
  EXPECT_EQ(w.g.player.x, 100);
  EXPECT_EQ(w.g.player.respawn, 0);
  EXPECT_EQ(w.g.player.shield, 0);
  EXPECT_EQ(w.g.player.power, 1);
  EXPECT_EQ(w.g.explosionList.First()->x, 100);
}

TEST(Cannon, ResetStartsAGameAndDropsAFallingCapsule) {
  Fresh w;
  // Nonzero leftovers, so that a score, shield, respawn or power Reset failed to clear would show.
  w.g.player = human{7, 8, 9, 1, 2, 3, 2};
  w.g.powerUp = bonus::Create(100, 100, 0);
  w.g.player.Reset(w.g);
  const human& p = w.g.player;
  EXPECT_EQ((std::vector<int32_t>{p.x, p.y, p.score, p.lives, p.shield, p.respawn, p.power}),
            (std::vector<int32_t>{512, 720, 0, 3, 0, 0, 0}));
  EXPECT_EQ(w.g.powerUp, nullptr);
}

}  // namespace
