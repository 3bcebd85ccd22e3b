// Drawing on the canvas, read back, on every path the game may draw by: SDL's OpenGL renderer
// (Mesa's software OpenGL here), SDL's software renderer and the canvas composed on the CPU. At
// whole pixels they may differ by one level of rounding and no more.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "platform/display/sdl_internals.h"
#include "platform/display/text_font.h"
#include "platform/platform.h"
#include "support/drawing_path.h"

namespace platform {
namespace {

constexpr int32_t kW = 1024;

int32_t Channel(uint32_t p, int shift) { return static_cast<int32_t>((p >> shift) & 255); }

// Within `levels` in each colour channel.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int32_t levels = 1) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > levels) {
      char text[80];
      std::snprintf(text, sizeof text, "%08X is not within %d of %08X", actual, levels, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

std::unique_ptr<Image> Solid(int32_t w, int32_t h, uint32_t argb, int32_t flags = 0) {
  Picture p;
  p.width = w;
  p.height = h;
  p.hasAlpha = true;
  p.pixels.assign(static_cast<size_t>(w) * h, argb);
  return ImageFromPicture(p, w, h, 0, 1, flags);
}

std::unique_ptr<Image> FromPixels(int32_t w, int32_t h, std::vector<uint32_t> pixels, int32_t cellW,
                                  int32_t count, int32_t flags) {
  Picture p;
  p.width = w;
  p.height = h;
  p.hasAlpha = true;
  p.pixels = std::move(pixels);
  return ImageFromPicture(p, cellW, h, 0, count, flags);
}

// A fresh platform with its display open on the renderer the test asks for.
class Canvas {
 public:
  explicit Canvas(const char* renderer) {
    PlatformOptions options;
    options.openAudio = false;
    pf_ = std::make_unique<Platform>(options);
    NameDrawingPath(renderer);
    opened_ = pf_->display.Graphics(1024, 768, 32, 0, 0);
  }
  bool opened() const { return opened_; }
  Platform& pf() { return *pf_; }
  Draw& draw() { return pf_->draw; }
  const std::string& rendererName() { return pf_->display.internals()->rendererName; }
  void Read() { px_ = pf_->draw.ReadCanvas(); }
  uint32_t At(int32_t x, int32_t y) const { return px_[static_cast<size_t>(y) * kW + x]; }
  // Every pixel of the rectangle, or outside it, satisfies pred.
  template <class Pred>
  bool All(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool inside, Pred pred) const {
    for (int32_t y = 0; y < 768; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
        if (in == inside && !pred(At(x, y))) return false;
      }
    return true;
  }

 private:
  std::unique_ptr<Platform> pf_;
  bool opened_ = false;
  std::vector<uint32_t> px_;
};

class DrawTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    canvas_ = std::make_unique<Canvas>(GetParam());
    ASSERT_TRUE(canvas_->opened()) << canvas_->pf().display.LastError();
    ASSERT_EQ(canvas_->rendererName(), GetParam());
    draw().Cls();
  }
  void TearDown() override { canvas_.reset(); }
  Draw& draw() { return canvas_->draw(); }
  Canvas& canvas() { return *canvas_; }
  // Fills the canvas with one opaque colour.
  void Fill(uint32_t rgb) {
    auto back = Solid(kW, 768, 0xFF000000u | rgb);
    draw().SetBlend(kSolidBlend);
    draw().DrawImage(*back, 0, 0, 0);
    draw().SetBlend(kAlphaBlend);
  }
  bool IsSdlSoftware() const { return std::string(GetParam()) == "software"; }
  // SDL's software blender divides by 256 and cuts twice: up to 3 levels under the exact mix
  // (measured over every alpha and colour). OpenGL and the CPU canvas keep to one.
  int32_t MixLevels() const { return IsSdlSoftware() ? 3 : 1; }

  std::unique_ptr<Canvas> canvas_;
};

TEST_P(DrawTest, SolidWritesAsIsAndAlphaMixes) {
  Fill(0x204060);
  // A row of pixels of rising alpha, one of them fully clear.
  const std::vector<uint32_t> row = {0xFFFF8000, 0x80FF8000, 0x40FFFFFF, 0x00FF00FF, 0xC0000000};
  auto image = FromPixels(5, 1, row, 5, 1, 0);
  draw().SetBlend(kSolidBlend);
  draw().SetAlpha(0.3f);  // ignored when solid
  draw().DrawImage(*image, 10, 10, 0);
  draw().SetBlend(kAlphaBlend);
  draw().SetAlpha(1.0f);
  draw().DrawImage(*image, 10, 20, 0);
  canvas().Read();
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Near(canvas().At(10 + i, 10), row[i] | 0xFF000000u));
    const uint32_t src = row[i], a = src >> 24;
    uint32_t mixed = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
      const uint32_t s = (src >> shift) & 255, d = (0x204060u >> shift) & 255;
      mixed |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    EXPECT_TRUE(Near(canvas().At(10 + i, 20), mixed, MixLevels()));
  }
  EXPECT_TRUE(Near(canvas().At(15, 10), 0xFF204060));
  EXPECT_TRUE(Near(canvas().At(9, 20), 0xFF204060));
}

// A picture without an alpha channel loaded with the mask flag has its black clear: mixed, it
// leaves the canvas as it was there, at its own size and scaled, at any alpha; written solid,
// it is the colour alone, black. Without the flag its black is drawn.
TEST_P(DrawTest, MaskedBlackOfAPictureWithoutAlphaIsClear) {
  Picture rgb;
  rgb.width = 4;
  rgb.height = 1;
  rgb.hasAlpha = false;
  rgb.pixels = {0xFF000000, 0xFFFF0000, 0xFF000000, 0xFF00FF00};
  auto masked = ImageFromPicture(rgb, 4, 1, 0, 1, kMasked);
  auto plain = ImageFromPicture(rgb, 4, 1, 0, 1, 0);
  Fill(0xFFFFFF);
  draw().DrawImage(*masked, 10, 10, 0);
  draw().DrawImage(*plain, 10, 14, 0);
  draw().SetScale(2, 2);
  draw().DrawImage(*masked, 10, 20, 0);
  draw().SetScale(1, 1);
  draw().SetAlpha(0.5f);
  draw().DrawImage(*masked, 10, 30, 0);
  draw().SetAlpha(1.0f);
  draw().SetBlend(kSolidBlend);
  draw().DrawImage(*masked, 10, 34, 0);
  draw().SetBlend(kAlphaBlend);
  canvas().Read();
  const uint32_t clear[] = {0xFFFFFFFF, 0xFFFF0000, 0xFFFFFFFF, 0xFF00FF00};
  const uint32_t drawn[] = {0xFF000000, 0xFFFF0000, 0xFF000000, 0xFF00FF00};
  const uint32_t half[] = {0xFFFFFFFF, 0xFFFF8080, 0xFFFFFFFF, 0xFF80FF80};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Near(canvas().At(10 + i, 10), clear[i]));
    EXPECT_TRUE(Near(canvas().At(10 + i, 14), drawn[i]));
    for (int32_t dy : {0, 1})
      for (int32_t dx : {0, 1}) EXPECT_TRUE(Near(canvas().At(10 + 2 * i + dx, 20 + dy), clear[i]));
    EXPECT_TRUE(Near(canvas().At(10 + i, 30), half[i], MixLevels()));
    EXPECT_TRUE(Near(canvas().At(10 + i, 34), drawn[i]));
  }
}

TEST_P(DrawTest, TintAndAlphaAreClampedAndMultiply) {
  Fill(0x000000);
  auto white = Solid(2, 2, 0xFFFFFFFF);
  struct Case {
    int32_t r, g, b;
    float alpha;
    uint32_t expected;
  };
  const Case cases[] = {
      {300, -5, 128, 1.0f, 0xFFFF0080},   // clamped, never wrapped
      {255, 255, 0, 1.0f, 0xFFFFFF00},    // white glyphs show yellow
      {255, 230, 0, 2.0f, 0xFFFFE600},    // alpha above 1 is 1
      {255, 255, 255, 0.5f, 0xFF7F7F7F},  // kept as 127 / 255
      {100, 200, 50, 0.5f, 0xFF326419},   // tint, then mixed at 127 / 255 over black
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    draw().SetColor(c.r, c.g, c.b);
    draw().SetAlpha(c.alpha);
    draw().DrawImage(*white, static_cast<float>(4 * i), 0, 0);
  }
  draw().SetColor(255, 255, 255);
  for (float a : {0.0f, -1.0f}) {  // nothing at all
    draw().SetAlpha(a);
    draw().DrawImage(*white, 100, 0, 0);
  }
  canvas().Read();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_TRUE(Near(canvas().At(static_cast<int32_t>(4 * i) + 1, 1), cases[i].expected)) << i;
  EXPECT_EQ(canvas().At(100, 0), 0xFF000000u);
  EXPECT_EQ(canvas().At(101, 1), 0xFF000000u);

  // The kept state, as the rest of the game reads it.
  draw().SetAlpha(0.5f);
  EXPECT_EQ(draw().alpha8(), 127);
  EXPECT_FLOAT_EQ(draw().alpha(), 127.0f / 255.0f);
  draw().SetAlpha(-3.0f);
  EXPECT_EQ(draw().alpha8(), 0);
  draw().SetColor(-1, 256, 7);
  EXPECT_EQ(draw().red(), 0);
  EXPECT_EQ(draw().green(), 255);
  EXPECT_EQ(draw().blue(), 7);
  draw().SetBlend(5);
  EXPECT_EQ(draw().blend(), kAlphaBlend);
}

TEST_P(DrawTest, SolidIgnoresAlphaEvenAtZero) {
  Fill(0x000000);
  auto grey = Solid(kW, 768, 0xFF808080);
  draw().SetBlend(kSolidBlend);
  draw().SetAlpha(0.0f);
  draw().DrawImage(*grey, 0, 0, 0);
  canvas().Read();
  EXPECT_TRUE(canvas().All(0, 0, kW, 768, true, [](uint32_t p) { return p == 0xFF808080u; }));
}

TEST_P(DrawTest, HandlesAndScaleAboutTheHandle) {
  auto image = Solid(4, 6, 0xFFFFFFFF);
  auto isWhite = [](uint32_t p) { return p == 0xFFFFFFFFu; };
  auto isBlack = [](uint32_t p) { return p == 0xFF000000u; };
  struct Case {
    float hx, hy, sx, sy;
    int32_t x0, y0, x1, y1;  // covered pixels, right and bottom excluded
  };
  // At (100, 100): the handle lands there and the scale stretches the frame about it.
  for (const Case& c : {Case{0, 0, 1, 1, 100, 100, 104, 106},
                        {2, 3, 1, 1, 98, 97, 102, 103},
                        {2, 3, 2, 3, 96, 91, 104, 109},
                        {0, 0, 0.5f, 2, 100, 100, 102, 112},
                        {2, 3, -1, 1, 98, 97, 102, 103}}) {
    SCOPED_TRACE(::testing::Message() << c.hx << "," << c.hy << " scale " << c.sx << "," << c.sy);
    draw().Cls();
    image->handleX = c.hx;
    image->handleY = c.hy;
    draw().SetScale(c.sx, c.sy);
    draw().DrawImage(*image, 100, 100, 0);
    canvas().Read();
    EXPECT_TRUE(canvas().All(c.x0, c.y0, c.x1, c.y1, true, isWhite));
    EXPECT_TRUE(canvas().All(c.x0, c.y0, c.x1, c.y1, false, isBlack));
  }
  draw().SetScale(1, 1);

  // A negative scale mirrors about the handle: the left column comes out on the right.
  auto twoTone = FromPixels(2, 1, {0xFFFF0000, 0xFF0000FF}, 2, 1, 0);
  twoTone->handleX = 1;
  draw().Cls();
  draw().SetScale(-1, 1);
  draw().DrawImage(*twoTone, 50, 50, 0);
  draw().SetScale(1, 1);
  canvas().Read();
  EXPECT_EQ(canvas().At(50, 50), 0xFFFF0000u);
  EXPECT_EQ(canvas().At(49, 50), 0xFF0000FFu);
}

TEST_P(DrawTest, FramesOfAStripNeverBleedIntoEachOther) {
  // Red, green and blue frames side by side in one picture, drawn filtered, enlarged and at
  // fractional positions: only green may show.
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < 4; ++y)
    for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu})
      for (int32_t x = 0; x < 4; ++x) pixels.push_back(colour);
  auto strip = FromPixels(12, 4, pixels, 4, 3, kDefaultImageFlags);
  for (float s : {1.0f, 3.0f, 7.5f}) {
    draw().SetScale(s, s);
    draw().DrawImage(*strip, 200.5f + 40 * s, 100.25f, 1);
  }
  draw().SetScale(1, 1);
  canvas().Read();
  int32_t green = 0;
  EXPECT_TRUE(canvas().All(0, 0, kW, 768, true, [&](uint32_t p) {
    green += Channel(p, 8) > 0;
    return Channel(p, 16) == 0 && Channel(p, 0) == 0;
  }));
  EXPECT_GT(green, 16 + 144);
  // Frames that do not exist draw nothing.
  draw().Cls();
  draw().DrawImage(*strip, 0, 0, 3);
  draw().DrawImage(*strip, 0, 0, -1);
  canvas().Read();
  EXPECT_EQ(canvas().At(1, 1), 0xFF000000u);
}

TEST_P(DrawTest, FractionalPositionsFilteredOrNearest) {
  if (IsSdlSoftware()) GTEST_SKIP() << "SDL's software renderer draws at whole pixels";
  // White then black, at x = 10.25: pixel 11's centre falls a quarter texel before the second
  // texel's centre, so filtering gives a quarter of white; nearest gives black. Pixel 12's
  // centre is outside the frame.
  const std::vector<uint32_t> pixels = {0xFFFFFFFF, 0xFF000000};
  auto filtered = FromPixels(2, 1, pixels, 2, 1, kFiltered);
  auto nearest = FromPixels(2, 1, pixels, 2, 1, kMasked);
  Fill(0x0000FF);
  draw().DrawImage(*filtered, 10.25f, 10, 0);
  draw().DrawImage(*nearest, 10.25f, 20, 0);
  canvas().Read();
  for (int32_t y : {10, 20}) {
    EXPECT_EQ(canvas().At(9, y), 0xFF0000FFu);
    EXPECT_EQ(canvas().At(10, y), 0xFFFFFFFFu);
    EXPECT_EQ(canvas().At(12, y), 0xFF0000FFu);
  }
  EXPECT_NEAR(Channel(canvas().At(11, 10), 8), 64, 2);
  EXPECT_EQ(canvas().At(11, 20), 0xFF000000u);

  // The same downwards.
  auto column = FromPixels(1, 2, pixels, 1, 1, kFiltered);
  draw().DrawImage(*column, 40, 10.25f, 0);
  canvas().Read();
  EXPECT_EQ(canvas().At(40, 9), 0xFF0000FFu);
  EXPECT_EQ(canvas().At(40, 10), 0xFFFFFFFFu);
  EXPECT_NEAR(Channel(canvas().At(40, 11), 8), 64, 2);
  EXPECT_EQ(canvas().At(40, 12), 0xFF0000FFu);
}

TEST_P(DrawTest, ClsClearsTheWholeCanvasToBlack) {
  Fill(0xFFFFFF);
  draw().Cls();
  canvas().Read();
  EXPECT_TRUE(canvas().All(0, 0, kW, 768, true, [](uint32_t p) { return p == 0xFF000000u; }));
}

TEST_P(DrawTest, TextInTheBuiltInFont) {
  EXPECT_EQ(Draw::TextWidth("v1.01"), 40);
  EXPECT_EQ(Draw::TextWidth(""), 0);
  EXPECT_EQ(Draw::TextWidth("a\x01\x1f"
                            "b\xc3\xa9\x7f"),
            24);

  draw().SetColor(255, 255, 0);
  draw().SetScale(3, 3);  // text keeps its size
  draw().DrawText("AB", 20, 30);
  draw().DrawText(
      "A\x01\xc3\xa9"
      "B",
      20, 60);  // skipped characters take no room
  draw().SetScale(1, 1);
  draw().SetColor(255, 255, 255);
  canvas().Read();
  int32_t ink = 0;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const uint32_t p = canvas().At(20 + x, 30 + y);
      EXPECT_EQ(p, canvas().At(20 + x, 60 + y));
      EXPECT_TRUE(p == 0xFF000000u || Near(p, 0xFFFFFF00u));
      ink += p != 0xFF000000u;
    }
  EXPECT_GT(ink, 30);
  int32_t outside = 0;
  for (int32_t y = 20; y < 90; ++y)
    for (int32_t x = 10; x < 50; ++x) {
      const bool inBoxes = x >= 20 && x < 36 && ((y >= 30 && y < 46) || (y >= 60 && y < 76));
      if (!inBoxes) outside += canvas().At(x, y) != 0xFF000000u;
    }
  EXPECT_EQ(outside, 0);

  // Solid text writes its whole cell: white ink on black over anything.
  Fill(0x0000FF);
  draw().SetBlend(kSolidBlend);
  draw().DrawText("A", 20, 30);
  draw().SetBlend(kAlphaBlend);
  canvas().Read();
  int32_t solidInk = 0;
  for (int32_t y = 30; y < 46; ++y)
    for (int32_t x = 20; x < 28; ++x) {
      const uint32_t p = canvas().At(x, y);
      EXPECT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu) << x << "," << y;
      solidInk += p == 0xFFFFFFFFu;
    }
  EXPECT_GT(solidInk, 10);
  EXPECT_EQ(canvas().At(28, 30), 0xFF0000FFu);
}

TEST_P(DrawTest, CanvasSavedAsPngReadsBackTheSame) {
  auto image = FromPixels(3, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, 3, 1, 0);
  draw().DrawImage(*image, 1000, 700, 0);
  const std::vector<uint32_t> pixels = draw().ReadCanvas();
  ASSERT_EQ(pixels.size(), size_t{1024 * 768});
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("krellix-canvas-" + canvas().rendererName() + ".png"));
  ASSERT_TRUE(draw().SaveCanvasPng(path.c_str()));
  AssetStore none;
  auto saved = LoadImage(none, path, 0);
  std::filesystem::remove(path);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->width, 1024);
  EXPECT_EQ(saved->frames[0].pixels, pixels);
  EXPECT_EQ(pixels[700 * 1024 + 1001], 0xFF00FF00u);
  EXPECT_FALSE(draw().SaveCanvasPng("/nonexistent-folder/x.png"));
}

std::string DrawTestName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(Paths, DrawTest, ::testing::Values("opengl", "software", "cpu"),
                         DrawTestName);

TEST(Draw, ImagesOutliveTheirRendererAndDrawOnTheNext) {
  auto image = Solid(2, 2, 0xFF00FF00);
  for (const char* renderer : {"opengl", "cpu", "software", "opengl", "cpu"}) {
    Canvas canvas(renderer);
    ASSERT_TRUE(canvas.opened());
    canvas.draw().Cls();
    canvas.draw().DrawImage(*image, 5, 5, 0);
    canvas.Read();
    EXPECT_EQ(canvas.At(6, 6), 0xFF00FF00u) << renderer;
  }
  // And one put together by hand, without the draw cache.
  for (const char* renderer : {"software", "cpu"}) {
    Canvas canvas(renderer);
    Image bare = *image;
    bare.cache.reset();
    canvas.draw().DrawImage(bare, 0, 0, 0);
    canvas.Read();
    EXPECT_EQ(canvas.At(1, 1), 0xFF00FF00u) << renderer;
  }
}

TEST(Draw, NothingHappensWithoutADisplay) {
  PlatformOptions options;
  options.initVideo = false;
  options.openAudio = false;
  Platform pf(options);
  auto image = Solid(2, 2, 0xFFFFFFFF);
  pf.draw.Cls();
  pf.draw.DrawImage(*image, 0, 0, 0);
  pf.draw.DrawText("x", 0, 0);
  pf.display.Flip(-1);
  EXPECT_TRUE(pf.draw.ReadCanvas().empty());
  EXPECT_FALSE(pf.draw.SaveCanvasPng("/tmp/krellix-never.png"));
}

TEST(TextFont, GlyphsAreDistinctAndKeepTheirSpacing) {
  auto font = MakeTextFont();
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->frameCount(), 96);
  EXPECT_EQ(font->width, 8);
  EXPECT_EQ(font->height, 16);
  EXPECT_FALSE(font->filtered());
  std::set<std::vector<uint32_t>> shapes;
  for (int32_t g = 0; g < 96; ++g) {
    const std::vector<uint32_t>& px = font->frames[g].pixels;
    int32_t ink = 0;
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const uint32_t p = px[y * 8 + x];
        EXPECT_TRUE(p == 0xFFFFFFFFu || p == 0u);  // white on clear
        if (p >> 24) {
          ++ink;
          // A clear last column and clear top, bottom rows keep characters apart.
          EXPECT_TRUE(x < 7 && y >= 2 && y < 15) << "glyph " << g + 32 << " at " << x << "," << y;
        }
      }
    EXPECT_EQ(ink == 0, g == 0) << "glyph " << g + 32;
    shapes.insert(px);
  }
  EXPECT_EQ(shapes.size(), 96u);
}

}  // namespace
}  // namespace platform
