// Explosions: ten frames of twelve ticks, the drift of an alien's, and their removal.
#include <gtest/gtest.h>

#include <vector>

#include "support/test_world.h"

namespace {

// Runs explosions through their whole life by calling UpdateAll by hand, first on a list that does
// not exist yet, then on a drifting and a still explosion side by side, and checks that emptying
// the list does not undo its creation.
TEST(Explosion, ShowsEachFrameTwelveTicksDriftsAndGoesOnItsUpdate120) {
  TestWorld w;
  explosion::UpdateAll(w.g);  // nothing before the first
  explosion::DeleteAll(w.g);
  EXPECT_FALSE(w.g.explosionList.exists());

  explosion::Create(w.g, 300, 200, -1, 0);
  explosion::Create(w.g, 600, 720, 0, 1);
  std::vector<int32_t> frames;
  // The frame is the update count divided by 12: 11 gives 0, 12 gives 1, and 108 to 119 give 9.
  for (int t = 1; t <= 119; ++t) {
    explosion::UpdateAll(w.g);
    const explosion& e = *w.g.explosionList.First();
    if (t == 11 || t == 12 || t == 108 || t == 119) frames.push_back(e.frame);
    if (t == 1) {
      EXPECT_EQ(e.x, 299);
    }
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 9, 9}));
  std::vector<int32_t> xs;
  w.g.explosionList.ForEach([&](explosion& e) { xs.push_back(e.x); });
  // 119 updates at -1 take 300 to 181.
  EXPECT_EQ(xs, (std::vector<int32_t>{181, 600}));  // the cannon's stays put
  explosion::UpdateAll(w.g);
  EXPECT_TRUE(w.g.explosionList.empty());
}

TEST(Explosion, DeleteAllEmptiesTheList) {
  TestWorld w;
  explosion::Create(w.g, 1, 2, 1, 0);
  explosion::Create(w.g, 3, 4, 0, 1);
  explosion::DeleteAll(w.g);
  EXPECT_TRUE(w.g.explosionList.empty());
  EXPECT_TRUE(w.g.explosionList.exists());
}

}  // namespace
