// How the objects of play are drawn, read back from the headless canvas: the cannon's
// translucency while shielded, the capsule's glow, the explosions' scale and tint, and the
// drawing state each leaves behind (white, alpha 1, scale 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "presentation/graphics.h"
#include "support/test_world.h"

namespace {

struct Box {
  int32_t x0, y0, x1, y1;  // x1, y1 excluded
};

int32_t Level(uint32_t p) {
  return static_cast<int32_t>(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255));
}

class PlayDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.pf.display.Graphics(1024, 768, 32, 0, 0)) << w.pf.display.LastError();
    ASSERT_TRUE(LoadAllImages(w.g));
    w.pf.draw.SetBlend(platform::kAlphaBlend);
  }
  std::vector<uint32_t> OnBlack(const std::function<void()>& draw) {
    w.pf.draw.Cls();
    draw();
    return w.pf.draw.ReadCanvas();
  }
  static int32_t Brightest(const std::vector<uint32_t>& px, Box b) {
    int32_t best = 0;
    for (int32_t y = b.y0; y < b.y1; ++y)
      for (int32_t x = b.x0; x < b.x1; ++x) best = std::max(best, Level(px[y * 1024 + x]));
    return best;
  }
  static int64_t Sum(const std::vector<uint32_t>& px, Box b) {
    int64_t sum = 0;
    for (int32_t y = b.y0; y < b.y1; ++y)
      for (int32_t x = b.x0; x < b.x1; ++x) sum += Level(px[y * 1024 + x]);
    return sum;
  }
  // The smallest box holding every lit pixel (x0 > x1 when none).
  static Box Lit(const std::vector<uint32_t>& px) {
    Box b{1024, 768, -1, -1};
    for (int32_t y = 0; y < 768; ++y)
      for (int32_t x = 0; x < 1024; ++x)
        if ((px[y * 1024 + x] & 0xFFFFFF) != 0)
          b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
    return b;
  }
  void ExpectCleanState(const char* after) {
    platform::Draw& d = w.pf.draw;
    EXPECT_EQ((std::vector<int32_t>{d.red(), d.green(), d.blue(), d.alpha8()}),
              (std::vector<int32_t>{255, 255, 255, 255}))
        << after;
    EXPECT_EQ(d.scaleX(), 1.0f) << after;
    EXPECT_EQ(d.scaleY(), 1.0f) << after;
  }

  TestWorld w{{.video = true}};
};

TEST_F(PlayDraw, TheShieldedCannonIsHalfSeenThenFadesInOverItsLast100Ticks) {
  struct Case {
    int32_t shield;
    float alpha;
  };
  // Near the end of the fade the difference from opaque must still exceed the tolerance.
  const Case cases[] = {{0, 1.0f}, {10, 0.95f}, {50, 0.75f}, {100, 0.5f}, {101, 0.5f}, {375, 0.5f}};
  w.g.player.Reset(w.g);
  const Box cannon{480, 704, 544, 736};
  const int32_t opaque = Brightest(OnBlack([&] { w.g.player.Draw(w.g); }), cannon);
  ASSERT_GT(opaque, 300);
  for (const Case& c : cases) {
    w.g.player.shield = c.shield;
    const int32_t seen = Brightest(OnBlack([&] { w.g.player.Draw(w.g); }), cannon);
    EXPECT_NEAR(static_cast<float>(seen) / static_cast<float>(opaque), c.alpha, 0.02f)
        << "shield " << c.shield;
    ExpectCleanState("the cannon");
  }
  // On its last shielded tick (alpha 0.995) the cannon is still a shade short of opaque.
  w.g.player.shield = 1;
  EXPECT_LT(Brightest(OnBlack([&] { w.g.player.Draw(w.g); }), cannon), opaque);
}

TEST_F(PlayDraw, TheCapsulesHighlightShowsAtItsGlowAndNotBelowZero) {
  std::unique_ptr<bonus> b = bonus::Create(300, 300, 1);
  const Box box{284, 284, 316, 316};
  auto drawn = [&](float glow) {
    b->glow = glow;
    const int64_t sum = Sum(OnBlack([&] { b->Draw(w.g); }), box);
    ExpectCleanState("the capsule");
    return sum;
  };
  const int64_t dark = drawn(0.0f);
  EXPECT_GT(dark, 0);
  EXPECT_EQ(drawn(-2.98023224e-08f), dark);
  EXPECT_GT(drawn(0.3f), dark);
  EXPECT_GT(drawn(0.62f), drawn(0.3f));
}

TEST_F(PlayDraw, ExplosionsAreScaledAndTintedAndLeaveTheStateClean) {
  w.g.pf.draw.SetScale(3.0f, 3.0f);  // whatever came before
  w.g.pf.draw.SetColor(1, 2, 3);
  explosion::DrawAll(w.g);  // no list yet
  ExpectCleanState("no explosions yet");

  // One frame of the fireball, drawn as an alien's and as the cannon's.
  auto draw = [&](int32_t big) {
    explosion::DeleteAll(w.g);
    explosion::Create(w.g, 400, 300, 1, big);
    w.g.explosionList.First()->frame = 4;
    std::vector<uint32_t> px = OnBlack([&] { explosion::DrawAll(w.g); });
    ExpectCleanState(big ? "a big explosion" : "a small explosion");
    return px;
  };
  const std::vector<uint32_t> small = draw(0);
  const std::vector<uint32_t> large = draw(1);
  const Box s = Lit(small);
  const Box l = Lit(large);
  EXPECT_GE(s.x0, 400 - 24);
  EXPECT_LE(s.x1, 400 + 24);
  EXPECT_GE(s.y0, 300 - 24);
  EXPECT_LE(s.y1, 300 + 24);
  EXPECT_GE(l.x0, 400 - 40);
  EXPECT_LE(l.x1, 400 + 40);
  EXPECT_NEAR(static_cast<double>(l.x1 - l.x0) / (s.x1 - s.x0), 2.5 / 1.5, 0.15);
  // Green-tinted for an alien: no pixel has more red or blue than green.
  int redder = 0;
  for (uint32_t p : small) redder += ((p >> 16) & 255) > ((p >> 8) & 255) ? 1 : 0;
  EXPECT_EQ(redder, 0);
  int untinted = 0;
  for (uint32_t p : large) untinted += ((p >> 16) & 255) > ((p >> 8) & 255) ? 1 : 0;
  EXPECT_GT(untinted, 0);  // the fireball's own reds
}

}  // namespace
