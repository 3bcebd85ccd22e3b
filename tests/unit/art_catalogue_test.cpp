// The shipped pictures, decoded by the game's own loader: sizes, cells, colour types, the
// white the game tints, the solid bodies it collides, and the font's measured widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/display/image.h"
#include "platform/files/assets.h"
#include "presentation/graphics.h"
#include "support/test_world.h"

namespace {

struct Entry {
  const char* file;
  std::unique_ptr<platform::Image> Images::*global;  // where the game loads it
  int32_t width, height;                             // the picture
  int32_t cellW, cellH;
  int32_t frames;
  bool alpha;
  bool centreHandle;
};

const Entry kCatalogue[] = {
    {"logo_lge.png", &Images::imgLogoLge, 480, 320, 480, 320, 1, true, true},
    {"ship.png", &Images::imgPlayer, 64, 32, 64, 32, 1, true, true},
    {"life.png", &Images::imgLife, 32, 16, 32, 16, 1, true, false},
    {"alien.png", &Images::imgAlien, 128, 32, 32, 32, 4, true, true},
    {"bomb.png", &Images::imgBomb, 12, 12, 12, 12, 1, true, true},
    {"bullet.png", &Images::imgShot, 8, 16, 8, 16, 1, true, true},
    {"digits.png", &Images::imgDigits, 160, 64, 32, 32, 10, true, false},
    {"font.png", &Images::imgFont, 120, 128, 24, 16, 40, true, false},
    {"stars.png", &Images::imgStars, 24, 8, 8, 8, 3, true, true},
    {"explosion.png", &Images::imgExplosion, 128, 96, 32, 32, 10, true, true},
    {"title.png", &Images::imgTitle, 486, 74, 486, 74, 1, true, true},
    {"logo_sml.png", &Images::imgLogo, 128, 85, 128, 85, 1, true, false},
    {"presents.png", &Images::imgPresents, 332, 56, 332, 56, 1, true, true},
    {"load_title.png", &Images::imgLoadTitle, 458, 200, 458, 200, 1, true, true},
    {"space.png", &Images::imgSpace, 1024, 768, 1024, 768, 1, false, false},
    {"bonus.png", &Images::imgBonus, 64, 64, 32, 32, 4, true, true},
    {"bonusMasks.png", &Images::imgBonusMasks, 64, 64, 32, 32, 4, true, true},
};

const Entry& Find(const std::string& file) {
  for (const Entry& e : kCatalogue)
    if (file == e.file) return e;
  ADD_FAILURE() << file << " is not in the catalogue";
  return kCatalogue[0];
}

class Art : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const platform::EmbeddedAsset& a : platform::EmbeddedAssets())
      store.Register(a.path, a.data, a.size);
  }
  std::unique_ptr<platform::Image> Load(const char* file, int32_t cellW, int32_t cellH,
                                        int32_t count) {
    const std::string path = std::string("incbin::gfx/") + file;
    return platform::LoadAnimImage(store, path, cellW, cellH, 0, count, -1);
  }
  std::unique_ptr<platform::Image> Load(const Entry& e) {
    return Load(e.file, e.cellW, e.cellH, e.frames);
  }
  platform::AssetStore store;
};

uint32_t Alpha(uint32_t argb) { return argb >> 24; }
uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFFu; }

template <class F>
void ForEachPixel(const platform::Image& image, int32_t frame, F f) {
  const platform::PixelMap map = platform::LockImage(image, frame);
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) f(x, y, platform::ReadPixel(map, x, y));
  platform::UnlockImage(image, frame);
}

TEST_F(Art, EveryPictureHasItsSizeColourTypeAndCells) {
  for (const Entry& e : kCatalogue) {
    SCOPED_TRACE(e.file);
    const auto bytes = platform::ReadAsset(store, std::string("incbin::gfx/") + e.file);
    ASSERT_TRUE(bytes.has_value());
    const auto picture = platform::DecodePng(*bytes);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, e.width);
    EXPECT_EQ(picture->height, e.height);
    EXPECT_EQ(picture->hasAlpha, e.alpha);
    const auto image = Load(e);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, e.cellW);
    EXPECT_EQ(image->height, e.cellH);
    EXPECT_EQ(image->frameCount(), e.frames);
    // Even sides, so a centre handle lands on a whole pixel.
    if (e.centreHandle) {
      EXPECT_EQ(e.cellW % 2, 0);
      EXPECT_EQ(e.cellH % 2, 0);
    }
    // Every frame shows something but the font's space.
    for (int32_t f = 0; f < image->frameCount(); ++f) {
      if (std::string(e.file) == "font.png" && f == 37) continue;
      uint32_t most = 0;
      ForEachPixel(*image, f,
                   [&](int32_t, int32_t, uint32_t p) { most = std::max(most, Alpha(p)); });
      EXPECT_GT(most, 0u) << "frame " << f;
    }
  }
}

// What the game's own loader gives each picture: its cells, its handle (which places it and
// its collisions) and its filtering.
TEST_F(Art, TheGameLoadsEveryPictureWithItsCellsAndHandle) {
  TestWorld w;
  ASSERT_TRUE(LoadAllImages(w.g));
  for (const Entry& e : kCatalogue) {
    SCOPED_TRACE(e.file);
    const platform::Image* image = (w.g.images.*e.global).get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, e.cellW);
    EXPECT_EQ(image->height, e.cellH);
    EXPECT_EQ(image->frameCount(), e.frames);
    EXPECT_EQ(image->handleX, e.centreHandle ? static_cast<float>(e.cellW / 2) : 0.0f);
    EXPECT_EQ(image->handleY, e.centreHandle ? static_cast<float>(e.cellH / 2) : 0.0f);
    EXPECT_EQ(image->filtered(), std::string(e.file) != "font.png");
  }
}

TEST_F(Art, ExplosionHoldsTwelveCellsTheLastTwoEmpty) {
  const auto all = Load("explosion.png", 32, 32, 12);
  ASSERT_NE(all, nullptr);
  for (int32_t f = 10; f < 12; ++f)
    ForEachPixel(*all, f, [&](int32_t x, int32_t y, uint32_t p) {
      ASSERT_EQ(Alpha(p), 0u) << "frame " << f << " at " << x << "," << y;
    });
  EXPECT_EQ(Load("explosion.png", 32, 32, 13), nullptr);
}

TEST_F(Art, BackgroundHasNoPureBlackSoMaskingLeavesItWhole) {
  const auto space = Load("space.png", 1024, 768, 1);
  ASSERT_NE(space, nullptr);
  int64_t black = 0, sum = 0;
  ForEachPixel(*space, 0, [&](int32_t, int32_t, uint32_t p) {
    EXPECT_EQ(Alpha(p), 255u);
    if (Rgb(p) == 0) ++black;
    sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
  });
  EXPECT_EQ(black, 0);
  // Dark enough for yellow and white text: the mean channel stays low.
  EXPECT_LT(sum / (1024 * 768 * 3), 60);
}

// The game tests these for collisions: the body is opaque and the rim too faint to collide.
TEST_F(Art, CollisionPicturesHaveSolidBodiesAndFaintRims) {
  for (const char* file : {"ship.png", "alien.png", "bullet.png", "bomb.png", "bonus.png",
                           "bonusMasks.png", "life.png"}) {
    SCOPED_TRACE(file);
    const auto image = Load(Find(file));
    ASSERT_NE(image, nullptr);
    for (int32_t f = 0; f < image->frameCount(); ++f) {
      int32_t solid = 0;
      ForEachPixel(*image, f, [&](int32_t x, int32_t y, uint32_t p) {
        const uint32_t a = Alpha(p);
        EXPECT_TRUE(a == 255 || a < 128) << "frame " << f << " at " << x << "," << y;
        if (a == 255) ++solid;
      });
      // Most of the frame's area is body, not rim.
      EXPECT_GT(solid, image->width * image->height / 5) << "frame " << f;
    }
  }
}

// Pictures the game tints must be white (or grey) where they show.
TEST_F(Art, TintedPicturesAreWhite) {
  for (const char* file : {"font.png", "stars.png", "bonusMasks.png"}) {
    SCOPED_TRACE(file);
    const auto image = Load(Find(file));
    ASSERT_NE(image, nullptr);
    for (int32_t f = 0; f < image->frameCount(); ++f)
      ForEachPixel(*image, f, [&](int32_t x, int32_t y, uint32_t p) {
        if (Alpha(p) != 0) {
          ASSERT_EQ(Rgb(p), 0xFFFFFFu) << "frame " << f << " at " << x << "," << y;
        }
      });
  }
  // The digits run from white to grey: no colour of their own for the gold tint to spoil.
  const auto digits = Load("digits.png", 32, 32, 10);
  ASSERT_NE(digits, nullptr);
  for (int32_t f = 0; f < 10; ++f) {
    uint32_t brightest = 0;
    ForEachPixel(*digits, f, [&](int32_t, int32_t, uint32_t p) {
      if (Alpha(p) < 255) return;
      const int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
      EXPECT_LE(std::abs(r - g), 2);
      EXPECT_LE(std::abs(b - r), 16);
      brightest = std::max(brightest, uint32_t(r));
    });
    EXPECT_GE(brightest, 250u) << "digit " << f;
  }
}

// An alien's explosion is drawn with tint (100, 255, 100): it must come out green all over.
TEST_F(Art, ExplosionTurnsGreenUnderTheAliensTint) {
  const auto fire = Load("explosion.png", 32, 32, 10);
  ASSERT_NE(fire, nullptr);
  for (int32_t f = 0; f < 10; ++f)
    ForEachPixel(*fire, f, [&](int32_t x, int32_t y, uint32_t p) {
      if (Alpha(p) == 0) return;
      const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255;
      EXPECT_LE(r * 100 / 255, g) << "frame " << f << " at " << x << "," << y;
    });
}

// The bonus masks are silhouettes of the capsules: solid in exactly the same places.
TEST_F(Art, BonusMasksCoverTheCapsules) {
  const auto bonus = Load("bonus.png", 32, 32, 4);
  const auto masks = Load("bonusMasks.png", 32, 32, 4);
  ASSERT_NE(bonus, nullptr);
  ASSERT_NE(masks, nullptr);
  for (int32_t f = 0; f < 4; ++f) {
    const platform::PixelMap m = platform::LockImage(*masks, f);
    ForEachPixel(*bonus, f, [&](int32_t x, int32_t y, uint32_t p) {
      EXPECT_EQ(Alpha(p) >= 128, Alpha(platform::ReadPixel(m, x, y)) >= 128)
          << "frame " << f << " at " << x << "," << y;
    });
  }
}

// Measured as the game measures them: one more than the rightmost column with any alpha.
TEST_F(Art, FontGlyphsMeasureTheirWidthsAndKeepTheirRows) {
  const char order[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ. -&";
  const auto font = Load("font.png", 24, 16, 40);
  ASSERT_NE(font, nullptr);
  int32_t width[40] = {};
  for (int32_t g = 0; g < 40; ++g) {
    SCOPED_TRACE(std::string("glyph ") + order[g]);
    int32_t right = -1, top = 99, bottom = -1;
    bool leftColumn = false;
    ForEachPixel(*font, g, [&](int32_t x, int32_t y, uint32_t p) {
      if (Alpha(p) == 0) return;
      right = std::max(right, x);
      leftColumn = leftColumn || x == 0;
      // Rows of real ink (the spacing mark at the right is nearly invisible).
      if (Alpha(p) > 8) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    });
    width[g] = right + 1;
    if (order[g] == ' ') {
      EXPECT_EQ(width[g], 0);
      continue;
    }
    EXPECT_TRUE(leftColumn);
    EXPECT_GE(top, 1);
    EXPECT_LE(bottom, 14);
    const int32_t wantTop = order[g] == '.' ? 12 : (order[g] == '-' ? 6 : 1);
    const int32_t wantBottom = order[g] == '-' ? 8 : 14;
    EXPECT_EQ(top, wantTop);
    EXPECT_EQ(bottom, wantBottom);
  }
  const struct {
    char ch;
    int32_t width;
  } fixed[] = {{'0', 15}, {'1', 7}, {'I', 4}, {'.', 4}, {'M', 20}, {'W', 20}, {'-', 12}, {'&', 15}};
  for (const auto& f : fixed) EXPECT_EQ(width[std::string(order).find(f.ch)], f.width) << f.ch;
  // Capitals read evenly and a typed name of eight letters fits in the names column.
  for (int32_t g = 10; g < 36; ++g) {
    EXPECT_GE(width[g], order[g] == 'I' ? 4 : 11) << order[g];
    EXPECT_LE(width[g], 20) << order[g];
  }
}

}  // namespace
