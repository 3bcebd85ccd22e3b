// Shots and bombs: the shots' climb and spread, their count, the bombs' limited slant in
// 32-bit floats, their fall and their one hit on the cannon.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/play_world.h"

namespace {

TEST(Shots, NothingHappensBeforeTheFirstShotButDeleteAllStillZeroesTheCount) {
  TestWorld w;
  w.g.shotCount = 5;
  bullet::UpdateAll(w.g);
  bullet::DrawAll(w.g);
  EXPECT_FALSE(w.g.shotList.exists());
  bullet::DeleteAll(w.g);
  EXPECT_EQ(w.g.shotCount, 0);
  bomb::UpdateAll(w.g);
  bomb::DeleteAll(w.g);
  EXPECT_FALSE(w.g.bombList.exists());
}

TEST(Shots, SideShotsSpreadTwentyPixelsWhileLowThenClimbStraight) {
  PlayWorld w;
  bullet::Create(w.g, 500, 703, -1);
  bullet::Create(w.g, 500, 703, 0);
  bullet::Create(w.g, 500, 703, 1);
  auto xs = [&] {
    std::vector<int32_t> v;
    w.g.shotList.ForEach([&](bullet& s) { v.push_back(s.x); });
    return v;
  };
  for (int t = 0; t < 20; ++t) bullet::UpdateAll(w.g);
  EXPECT_EQ(w.g.shotList.First()->y, 643);
  EXPECT_EQ(xs(), (std::vector<int32_t>{480, 500, 520}));
  bullet::UpdateAll(w.g);  // y 640: no longer above the line
  EXPECT_EQ(xs(), (std::vector<int32_t>{480, 500, 520}));
  for (int t = 0; t < 100; ++t) bullet::UpdateAll(w.g);
  EXPECT_EQ(xs(), (std::vector<int32_t>{480, 500, 520}));
}

TEST(Shots, LeaveTheTopOnTheUpdateThatTakesThemPastMinusThree) {
  PlayWorld w;
  bullet::Create(w.g, 100, 1, 0);
  bullet::Create(w.g, 200, 703, 0);
  bullet::Create(w.g, 300, 703, 0);
  bullet::UpdateAll(w.g);
  EXPECT_EQ(w.g.shotList.First()->y, -2);  // survives at -2
  bullet::UpdateAll(w.g);
  EXPECT_EQ(w.g.shotList.size(), 2u);  // gone at -5
  EXPECT_EQ(w.g.shotCount, 2);
  // A shot from the cannon lives 235 updates and goes on its 236th.
  for (int t = 2; t < 235; ++t) bullet::UpdateAll(w.g);
  EXPECT_EQ(w.g.shotList.size(), 2u);
  bullet::UpdateAll(w.g);
  EXPECT_EQ(w.g.shotList.size(), 0u);
  EXPECT_EQ(w.g.shotCount, 0);
}

TEST(Bombs, CreateLimitsTheStepToOnePixelAndNeverKeepsANonNumber) {
  struct Case {
    float step;
    float stored;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{1.7f, 1.0f}, {-3.0f, -1.0f}, {0.25f, 0.25f},       {1.0f, 1.0f},
                        {inf, 1.0f},  {-inf, -1.0f},  {std::nanf(""), 0.0f}};
  for (const Case& c : cases) {
    PlayWorld w;
    bomb::Create(w.g, 100, 300, c.step);
    const bomb& b = *w.g.bombList.First();
    EXPECT_EQ(b.dx, c.stored) << c.step;
    EXPECT_EQ(b.x, 100.0f);
    EXPECT_EQ(b.y, 300);
  }
}

TEST(Bombs, FallTwoPixelsATickSlantInFloatsAndGoPast770) {
  PlayWorld w;
  w.g.player.lives = 0;  // nothing to hit
  bomb::Create(w.g, 100, 400, 0.5f);
  bomb::UpdateAll(w.g);
  EXPECT_EQ(w.g.bombList.First()->x, 100.5f);
  EXPECT_EQ(w.g.bombList.First()->y, 402);
  for (int t = 1; t < 185; ++t) bomb::UpdateAll(w.g);
  ASSERT_EQ(w.g.bombList.size(), 1u);
  EXPECT_EQ(w.g.bombList.First()->y, 770);  // its last drawn position
  bomb::UpdateAll(w.g);
  EXPECT_EQ(w.g.bombList.size(), 0u);
}

// The leftmost whole x at which a bomb at y 718 touches the cannon at cannonX.
int32_t FirstTouch(const Game& g, int32_t cannonX) {
  for (int32_t x = cannonX - 64;; ++x)
    if (platform::ImagesCollide(*g.images.imgBomb, x, 718, 0, *g.images.imgPlayer, cannonX, 720, 0))
      return x;
}

TEST(Bombs, AreTestedAtTheirPositionTruncatedTowardZero) {
  PlayWorld probe;
  ASSERT_TRUE(probe.pictures);
  const int32_t reach = 520 - FirstTouch(probe.g, 520);
  struct Case {
    int32_t cannonX;
    float x;  // from the first touching whole x
    bool hit;
  };
  // With the cannon at `reach` the first touching x is 0, where truncation and rounding
  // down part ways.
  const Case cases[] = {{520, -0.5f, false},  {520, 0.0f, true},     {520, 0.99f, true},
                        {reach, -0.5f, true}, {reach, -0.99f, true}, {reach, -1.0f, false},
                        {reach, -1.5f, false}};
  for (const Case& c : cases) {
    PlayWorld w;
    w.g.player.x = c.cannonX;
    bomb::Create(w.g, 0, 716, 0.0f);
    w.g.bombList.First()->x = static_cast<float>(FirstTouch(w.g, c.cannonX)) + c.x;
    bomb::UpdateAll(w.g);
    EXPECT_EQ(w.g.player.lives == 2, c.hit) << c.cannonX << " " << c.x;
  }
}

TEST(Bombs, TwoBombsOnTheCannonInOneTickCostOneLifeAndShieldsLetThemBy) {
  struct Case {
    const char* what;
    int32_t lives, shield;
    int32_t livesAfter;
    size_t bombsLeft;
  };
  const Case cases[] = {
      {"the first hits, the second meets the new shield", 3, 0, 2, 1},
      {"the last life: the second meets a lost game", 1, 0, 0, 1},
      {"shielded: both pass", 3, 1, 3, 2},
      {"no lives: both pass", 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    PlayWorld w;
    w.g.player.lives = c.lives;
    w.g.player.shield = c.shield;
    bomb::Create(w.g, 510, 716, 0.0f);
    bomb::Create(w.g, 514, 716, 0.0f);
    bomb::UpdateAll(w.g);
    EXPECT_EQ(w.g.player.lives, c.livesAfter) << c.what;
    EXPECT_EQ(w.g.bombList.size(), c.bombsLeft) << c.what;
    EXPECT_EQ(w.g.bombList.First()->x, 514.0f - (c.bombsLeft == 2 ? 4.0f : 0.0f)) << c.what;
  }
}

}  // namespace
