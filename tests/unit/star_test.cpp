// The star field: its making from the seeded Rand, the three speeds, the wrap to the top and
// standing still while the game is paused.
#include "presentation/star.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shell/frame_loop.h"
#include "shell/modes.h"
#include "support/test_world.h"

namespace {

std::vector<star> Stars(Game& g) {
  std::vector<star> out;
  g.starList.ForEach([&](star& s) { out.push_back(s); });
  return out;
}

TEST(Star, CreateAllMakesThreeLayersOfFiftyDrawingXBeforeY) {
  TestWorld w;
  Random expected = w.g.rnd;
  star::CreateAll(w.g);
  const std::vector<star> stars = Stars(w.g);
  ASSERT_EQ(stars.size(), 150u);
  for (size_t i = 0; i < stars.size(); ++i) {
    const int32_t x = expected.Rand(0, 1024);
    const int32_t y = expected.Rand(0, 768);
    EXPECT_EQ(stars[i].x, x) << i;
    EXPECT_EQ(stars[i].y, static_cast<float>(y)) << i;
    EXPECT_EQ(stars[i].layer, static_cast<int32_t>(i / 50 + 1)) << i;
  }
}

TEST(Star, LayersMoveATenthOfTheirNumberPerTick) {
  TestWorld w;
  w.g.starList.Create();
  for (int32_t layer = 1; layer <= 3; ++layer) w.g.starList.Add({500, 100.0f, layer});
  for (int i = 0; i < 100; ++i) star::UpdateAll(w.g);
  const std::vector<star> stars = Stars(w.g);
  // 100 ticks of 0.1, 0.2 and 0.3 px, summed in single precision.
  EXPECT_NEAR(stars[0].y, 110.0f, 0.01f);
  EXPECT_NEAR(stars[1].y, 120.0f, 0.01f);
  EXPECT_NEAR(stars[2].y, 130.0f, 0.01f);
  for (const star& s : stars) EXPECT_EQ(s.x, 500);
}

TEST(Star, WrapsToTheTopOnlyOncePast768) {
  TestWorld w;
  // A start that lands exactly on 768 after one layer-1 step.
  float start = 767.9f;
  while (start + 0.1f < 768.0f) start = std::nextafter(start, 1000.0f);
  while (start + 0.1f > 768.0f) start = std::nextafter(start, 0.0f);
  ASSERT_EQ(start + 0.1f, 768.0f);

  w.g.starList.Create();
  w.g.starList.Add({300, start, 1});
  star::UpdateAll(w.g);
  EXPECT_EQ(Stars(w.g)[0].y, 768.0f);
  EXPECT_EQ(Stars(w.g)[0].x, 300);

  Random expected = w.g.rnd;
  star::UpdateAll(w.g);
  EXPECT_EQ(Stars(w.g)[0].y, -8.0f);
  EXPECT_EQ(Stars(w.g)[0].x, expected.Rand(0, 1024));
}

TEST(Star, StandsStillWhileThePauseHoldsTheTicks) {
  TestWorld w;
  star::CreateAll(w.g);
  const std::vector<star> before = Stars(w.g);
  w.g.gameMode = Playing;
  w.g.gamePause = 1;
  for (int i = 0; i < 50; ++i) RunTick(w.g);
  std::vector<star> after = Stars(w.g);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].y, before[i].y) << i;

  w.g.gameMode = -1;  // no mode logic, just the ticks
  w.g.gamePause = 0;
  RunTick(w.g);
  after = Stars(w.g);
  EXPECT_NE(after[0].y, before[0].y);
}

}  // namespace
