// The skill shot and its capsule: arming, the attempts used up by every shot, the prize by
// waves and lives, the last two aliens in one tick, the capsule's fall, glow and catch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/play_world.h"

namespace {

using Texts = std::vector<std::string>;

// Arming takes two steps: alien::UpdateAll sets bonusWait when one alien is left, and
// bullet::UpdateAll turns that wait into attempts, but only on an update that finds no shot in
// flight. Until then the power-up is kept.
TEST(SkillShot, ArmsOnceTheLastAlienStandsAloneAndNoShotIsInFlight) {
  PlayWorld w(5);
  w.g.player.power = 1;
  w.Formation({PlayWorld::At(199, 300), PlayWorld::At(599, 300)});
  bullet& far = w.Shot(900, 600);
  w.Shot(200, 300);
  alien::UpdateAll(w.g);  // one alien left
  EXPECT_EQ(w.g.bonusWait, 1);
  bullet::UpdateAll(w.g);  // the other shot still flies
  EXPECT_EQ(w.g.bonusAttempt, 0);
  EXPECT_EQ(w.g.bonusWait, 1);
  EXPECT_EQ(w.g.player.power, 1);
  // shotCount is held apart from the list, so taking a shot out by hand means setting both.
  w.g.shotList.Remove(&far);
  w.g.shotCount = 0;
  const size_t sounds = w.g.fxList.size();
  bullet::UpdateAll(w.g);
  EXPECT_EQ(w.g.bonusWait, 0);
  EXPECT_EQ(w.g.bonusAttempt, 2);
  EXPECT_EQ(w.g.player.power, 0);  // always a single shot, with the power-down sound
  EXPECT_EQ(w.g.fxList.size(), sounds + 1);

  // Every shot fired uses an attempt, down to 0.
  for (int32_t left : {1, 0, 0}) {
    bullet::Create(w.g, 500, 703, 0);
    EXPECT_EQ(w.g.bonusAttempt, left);
  }
}

// In these cases waves 1 and 19 arm 2 attempts, 20 and 39 arm 3, wave 40 with lives to spare 4,
// and waves 45 and 99 on the last life 5.
TEST(SkillShot, ThePrizeDependsOnTheWaveTheLivesAndTheShotsUsed) {
  struct Case {
    int32_t wave, lives;
    int32_t armed;
  };
  const Case cases[] = {{1, 3, 2},  {19, 1, 2}, {20, 3, 3}, {39, 1, 3},
                        {40, 3, 4}, {40, 2, 4}, {45, 1, 5}, {99, 1, 5}};
  for (const Case& c : cases) {
    // The kill after n shots: a capsule of kind armed - n - 1 while that is not below 0.
    for (int32_t shots = 1; shots <= 6; ++shots) {
      PlayWorld w(c.wave);
      w.g.player.lives = c.lives;
      w.Formation({PlayWorld::At(499, 300)});
      w.g.bonusWait = 1;
      bullet::UpdateAll(w.g);
      ASSERT_EQ(w.g.bonusAttempt, c.armed) << c.wave;
      // A shot costs its attempt when it is created, hit or miss, so the prize is the attempts
      // left less one. Armed with 5, a kill by the first shot gives kind 3 and by the fourth kind
      // 0; the fifth leaves no attempt and releases nothing.
      for (int32_t i = 1; i < shots; ++i) bullet::Create(w.g, 100, 703, 0);  // misses
      // Starts 3 pixels low, since the bullet update lifts it to 300, the alien's height, before
      // the aliens are updated.
      bullet::Create(w.g, 500, 303, 0);
      bullet::UpdateAll(w.g);
      alien::UpdateAll(w.g);
      const int32_t kind = c.armed - shots - 1;
      // Has to be an ASSERT: it ends the test before a missing capsule is dereferenced below.
      ASSERT_EQ(w.g.powerUp != nullptr, kind >= 0) << c.wave << " after " << shots;
      if (kind >= 0) {
        EXPECT_EQ(w.g.powerUp->kind, kind);
        EXPECT_EQ(w.g.powerUp->x, 500);
        EXPECT_EQ(w.g.powerUp->y, 300);
      }
    }
  }
}

// No bullet update runs here, so the power-down comes from alien::UpdateAll itself, in the same
// call that starts wave 9.
TEST(SkillShot, TheLastTwoKilledInOneTickReleaseNothingAndTakeThePowerUp) {
  PlayWorld w(8);
  w.g.player.power = 2;
  w.Formation({PlayWorld::At(199, 300), PlayWorld::At(599, 300)});
  w.Shot(200, 300);
  w.Shot(600, 300);
  const size_t sounds = w.g.fxList.size();
  alien::UpdateAll(w.g);
  EXPECT_EQ(w.g.wave, 9);
  EXPECT_EQ(w.g.powerUp, nullptr);
  EXPECT_EQ(w.g.player.power, 0);
  EXPECT_EQ(w.g.bonusWait, 0);  // the new wave starts idle
  EXPECT_EQ(w.g.bonusAttempt, 0);
  EXPECT_EQ(w.g.fxList.size(), sounds + 3);  // two aliens and the power-down
}

TEST(SkillShot, ACapsuleReplacesOneStillFalling) {
  PlayWorld w(3);
  w.g.powerUp = bonus::Create(10, 10, 3);
  w.Formation({PlayWorld::At(499, 300)});
  // One attempt left makes the new capsule kind 0, which tells it from the old kind 3.
  w.g.bonusAttempt = 1;
  w.Shot(500, 300);
  alien::UpdateAll(w.g);
  ASSERT_NE(w.g.powerUp, nullptr);
  EXPECT_EQ(w.g.powerUp->kind, 0);
  EXPECT_EQ(w.g.powerUp->x, 500);
}

// The glow climbs 31 steps of 0.02 to 0.62 and takes 31 more back to zero, where the step turns
// positive again.
TEST(Capsule, GlowsWithAPeriodOf62TicksInFloats) {
  std::unique_ptr<bonus> b = bonus::Create(100, 100, 0);
  EXPECT_EQ(b->glow, 0.0f);
  EXPECT_EQ(b->glowStep, 0.02f);
  PlayWorld w;
  w.g.player.lives = 0;
  w.g.powerUp = std::move(b);
  bonus& c = *w.g.powerUp;
  float expected = 0.0f, step = 0.02f;
  for (int t = 1; t <= 124; ++t) {
    c.Update(w.g);
    // Adding in the same order and precision as the capsule allows an exact comparison;
    // multiplying t by 0.02 could round differently.
    expected += step;  // the same 32-bit sums
    if (t == 31 || t == 93) {
      EXPECT_NEAR(c.glow, 0.62f, 1e-6f) << t;
      EXPECT_LT(c.glowStep, 0.0f) << t;
      step = -step;
    } else if (t == 62 || t == 124) {
      EXPECT_LE(c.glow, 0.0f) << t;
      EXPECT_GT(c.glowStep, 0.0f) << t;
      step = -step;
    } else {
      EXPECT_EQ(c.glowStep, step) << t;
    }
    EXPECT_EQ(c.glow, expected) << t;
  }
  c.Update(w.g);
  EXPECT_NEAR(c.glow, 0.02f, 1e-6f);
}

TEST(Capsule, FallsOnePixelATickAndIsLostPast784) {
  PlayWorld w;
  w.g.player.x = 100;  // far away
  w.g.powerUp = bonus::Create(800, 600, 2);
  // Stops after 184 updates, at 600 + 184 = 784, the last height that is kept; the next update
  // clears powerUp.
  for (int t = 1; t < 185; ++t) w.g.powerUp->Update(w.g);
  ASSERT_NE(w.g.powerUp, nullptr);
  EXPECT_EQ(w.g.powerUp->y, 784);
  w.g.powerUp->Update(w.g);
  EXPECT_EQ(w.g.powerUp, nullptr);
  EXPECT_TRUE(w.Messages().empty());
}

TEST(Capsule, TheCannonCatchesItsPrizeAlsoWhileShieldedOrHidden) {
  struct Case {
    int32_t kind;
    int32_t score, power, lives;
    const char* message;
  };
  const Case cases[] = {{0, 10000, 0, 3, "10000"},
                        {1, 5000, 1, 3, "5000"},
                        {2, 5000, 2, 3, "5000"},
                        {3, 0, 0, 4, "1 UP"}};
  for (const Case& c : cases) {
    for (int32_t respawn : {0, 75}) {
      PlayWorld w;
      ASSERT_TRUE(w.pictures);
      w.g.player.shield = 375;
      w.g.player.respawn = respawn;
      w.g.powerUp = bonus::Create(530, 680, c.kind);
      int ticks = 0;
      // A missed capsule would also end this loop, lost after 105 updates at y 785, so the score,
      // power, lives and message checks are what prove the catch.
      while (w.g.powerUp && ticks < 200) {
        w.g.powerUp->Update(w.g);
        ++ticks;
      }
      EXPECT_LT(ticks, 200) << c.kind;
      EXPECT_EQ(w.g.player.score, c.score) << c.kind;
      EXPECT_EQ(w.g.player.power, c.power) << c.kind;
      EXPECT_EQ(w.g.player.lives, c.lives) << c.kind;
      EXPECT_EQ(w.Messages(), Texts{c.message}) << c.kind;
      const hudMessage& m = *w.g.hudList.First();
      EXPECT_EQ(m.x, 530);
      EXPECT_EQ(m.y, 696);
      EXPECT_EQ(m.duration, 2000);
    }
  }
}

TEST(Capsule, AnExtraLifeDoesNotBringBackALostGame) {
  PlayWorld w;
  w.g.player.lives = 0;
  w.g.powerUp = bonus::Create(512, 690, 3);
  // At most 40 updates take the capsule to y 730, well short of 784, so a null powerUp can only
  // mean a catch.
  for (int t = 0; t < 40 && w.g.powerUp; ++t) w.g.powerUp->Update(w.g);
  EXPECT_EQ(w.g.powerUp, nullptr);  // caught
  EXPECT_EQ(w.g.player.lives, 0);
  EXPECT_TRUE(w.Messages().empty());
}

}  // namespace
