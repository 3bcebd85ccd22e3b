// Every screen drawn headless on the real pictures and read back from the canvas: what marks
// each one, at its place and in its colour; the text and digit drawing; the fade of timed
// messages; the stars at fractional rows; the intro's cross-fade; and the drawing state that
// every routine leaves behind; on every path the game may draw by. Also writes the screenshots
// of the docs, on the CPU canvas whatever this machine's own path, and compares whole screens
// drawn on the other paths with the CPU canvas's.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display/sdl_internals.h"
#include "play/alien.h"
#include "play/bonus.h"
#include "play/explosion.h"
#include "play/shots.h"
#include "presentation/font.h"
#include "presentation/graphics.h"
#include "presentation/hud_message.h"
#include "presentation/intro.h"
#include "presentation/render.h"
#include "presentation/star.h"
#include "shell/frame_loop.h"
#include "shell/high_scores.h"
#include "shell/modes.h"
#include "support/drawing_path.h"
#include "support/test_world.h"

namespace {

struct Rect {
  int32_t x0, y0, x1, y1;  // x1, y1 excluded
};
constexpr Rect kWholeScreen{0, 0, 1024, 768};

struct Rgb {
  int32_t r, g, b;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kOlive{200, 200, 0};
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kGreen{0, 255, 0};

int32_t Red(uint32_t p) { return static_cast<int32_t>((p >> 16) & 255); }
int32_t Green(uint32_t p) { return static_cast<int32_t>((p >> 8) & 255); }
int32_t Blue(uint32_t p) { return static_cast<int32_t>(p & 255); }

// The solid middle of a glyph shows the tint itself.
bool Is(uint32_t p, Rgb c) {
  return std::abs(Red(p) - c.r) <= 1 && std::abs(Green(p) - c.g) <= 1 &&
         std::abs(Blue(p) - c.b) <= 1;
}
// White-to-grey chrome under the gold tint (255, 230, 0).
bool IsGold(uint32_t p) {
  return Blue(p) == 0 && Red(p) > 60 && std::abs(Green(p) - Red(p) * 230 / 255) <= 2;
}

struct Canvas {
  std::vector<uint32_t> px;
  uint32_t At(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * 1024 + x]; }
  int Count(Rect r, const std::function<bool(uint32_t)>& pred) const {
    int n = 0;
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) n += pred(At(x, y)) ? 1 : 0;
    return n;
  }
  int Count(Rect r, Rgb c) const {
    return Count(r, [c](uint32_t p) { return Is(p, c); });
  }
  // The smallest rectangle holding every matching pixel of r (x0 > x1 when none).
  Rect Bounds(Rect r, const std::function<bool(uint32_t)>& pred) const {
    Rect b{r.x1, r.y1, r.x0 - 1, r.y0 - 1};
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x)
        if (pred(At(x, y))) {
          b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
        }
    return b;
  }
  Rect Bounds(Rect r, Rgb c) const {
    return Bounds(r, [c](uint32_t p) { return Is(p, c); });
  }
  // Anything drawn in r (a composed screen keeps only what it added to the backdrop).
  bool Drawn(Rect r) const {
    return Count(r, [](uint32_t p) { return (p & 0xFFFFFF) != 0; }) > 0;
  }
};

void ExpectCleanState(Game& g, const char* after) {
  platform::Draw& d = g.pf.draw;
  EXPECT_EQ(d.red(), 255) << after;
  EXPECT_EQ(d.green(), 255) << after;
  EXPECT_EQ(d.blue(), 255) << after;
  EXPECT_EQ(d.alpha8(), 255) << after;
  EXPECT_EQ(d.scaleX(), 1.0f) << after;
  EXPECT_EQ(d.scaleY(), 1.0f) << after;
}

// Opens the game's display on the named drawing path and loads every picture, the font's
// measures, the default table and the stars; empty when all went well, else what failed.
std::string OpenScreens(TestWorld& w, const char* path) {
  NameDrawingPath(path);
  if (!w.pf.display.Graphics(1024, 768, 32, 0, 0)) return w.pf.display.LastError();
  if (w.pf.display.internals()->rendererName != path)
    return "drew on " + w.pf.display.internals()->rendererName + " instead of " + path;
  if (!LoadAllImages(w.g)) return "the pictures did not load";
  MeasureFont(w.g);
  w.pf.draw.SetBlend(platform::kAlphaBlend);
  w.clock.Set(10000);
  DefaultHighScores(w.g);
  star::CreateAll(w.g);
  return "";
}

// What the screen of the current mode adds to the backdrop (the background and the stars,
// which any mode value outside 0 to 3 draws alone): the rest is set to black, so neither the
// photograph's own bright pixels nor the stars are taken for text.
Canvas Compose(TestWorld& w) {
  const int32_t mode = w.g.gameMode;
  w.g.gameMode = -1;
  ComposeFrame(w.g);
  const std::vector<uint32_t> backdrop = w.pf.draw.ReadCanvas();
  w.g.gameMode = mode;
  ComposeFrame(w.g);
  Canvas c{w.pf.draw.ReadCanvas()};
  for (size_t i = 0; i < c.px.size(); ++i)
    if (c.px[i] == backdrop[i]) c.px[i] = 0;
  return c;
}

void StartPlaying(TestWorld& w, int32_t mode) {
  w.g.gameMode = mode;
  w.g.player.Reset(w.g);
  w.g.wave = 1;
}

// The formation brought into view, with a few aliens already shot away.
void IntoView(Game& g) {
  int32_t left = 1 << 30;
  g.alienList.ForEach([&](alien& a) { left = std::min(left, a.x); });
  int32_t i = 0;
  g.alienList.ForEach([&](alien& a) {
    a.x += 232 - left;
    if (i++ % 7 == 3) g.alienList.Remove(&a);
  });
}
void FormationInView(Game& g) {
  alien::CreateAll(g);
  IntoView(g);
}

// Wave 3 cleared 18 s in by the skill shot's first try, as the game itself plays it: the last
// alien turns into a capsule, the speed bonus shows with its messages and wave 4 starts; bombs,
// explosions at both scales and a shot in the air.
void BusyPlayfield(TestWorld& w) {
  StartPlaying(w, Playing);
  w.g.wave = 3;
  w.g.player.score = 19567;
  alien::CreateAll(w.g);
  bool first = true;
  w.g.alienList.ForEach([&](alien& a) {
    if (!first) w.g.alienList.Remove(&a);
    first = false;
  });
  w.g.alienList.ForEach([](alien& a) { a.x = 760, a.y = 304; });
  w.g.aliens = 1;
  w.g.bonusAttempt = 2;
  w.g.waveStartTime = w.g.MilliSecs() - 18000;
  bullet::Create(w.g, 761, 304, 0);
  alien::UpdateAll(w.g);
  ASSERT_EQ(w.g.wave, 4);
  ASSERT_EQ(w.g.waveBonus, 4000);
  ASSERT_NE(w.g.powerUp, nullptr);
  IntoView(w.g);
  for (int i = 0; i < 90; ++i) {
    w.g.powerUp->Update(w.g);
    explosion::UpdateAll(w.g);
  }
  for (int32_t i = 0; i < 4; ++i) bomb::Create(w.g, 250 + 160 * i, 470 + 50 * i, 0.0f);
  explosion::Create(w.g, 420, 610, 0, 1);
  for (int i = 0; i < 12; ++i) explosion::UpdateAll(w.g);
  bullet::Create(w.g, w.g.player.x, w.g.player.y - 120, 0);
}

// A later game lost: what was in the air stays, the cannon and the spare lives are gone.
void GameLost(TestWorld& w) {
  StartPlaying(w, GameOver);
  alien::DeleteAll(w.g);
  bomb::DeleteAll(w.g);
  bullet::DeleteAll(w.g);
  explosion::DeleteAll(w.g);
  w.g.powerUp.reset();
  w.clock.Advance(3000);
  hudMessage::UpdateAll(w.g);
  w.g.wave = 7;
  FormationInView(w.g);
  w.g.player.lives = 0;
  w.g.player.score = 61240;
  bomb::Create(w.g, 380, 520, 0.0f);
  bomb::Create(w.g, 700, 640, 0.0f);
}

class ScreenBase : public ::testing::Test {
 protected:
  // The drawing path to open the display on.
  virtual const char* Path() const = 0;
  void SetUp() override {
    const std::string failed = OpenScreens(w, Path());
    ASSERT_EQ(failed, "");
  }

  Canvas Compose() { return ::Compose(w); }
  Canvas OnBlack(const std::function<void()>& draw) {
    w.pf.draw.Cls();
    draw();
    return {w.pf.draw.ReadCanvas()};
  }
  void StartPlaying(int32_t mode) { ::StartPlaying(w, mode); }
  void Save(const char* name) {
    const std::filesystem::path dir = std::filesystem::path(KRELLIX_BINARY_DIR) / "screens";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(w.pf.draw.SaveCanvasPng((dir / name).string().c_str())) << name;
  }
  // Saves the canvas as build/screens/<name> and compares it, pixel for pixel, with the copy
  // the docs show. `cmake --build build --target screens` (which sets KRELLIX_SCREENS_UNCOMPARED)
  // draws them all again and copies them over.
  void SaveForTheDocs(const char* name) {
    Save(name);
    if (std::getenv("KRELLIX_SCREENS_UNCOMPARED") != nullptr) return;
    const std::string docs = std::string("docs/screens/") + name;
    const std::string again =
        " If the change is meant, draw them again: cmake --build build --target screens";
    std::ifstream in(std::string(KRELLIX_SOURCE_DIR) + "/" + docs, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto shown = platform::DecodePng(bytes);
    ASSERT_NE(shown, nullptr) << docs << " is missing or damaged." << again;
    ASSERT_EQ(shown->width, 1024) << docs;
    ASSERT_EQ(shown->height, 768) << docs;
    const std::vector<uint32_t> now = w.pf.draw.ReadCanvas();
    int64_t differ = 0;
    for (size_t i = 0; i < now.size(); ++i)
      differ += ((now[i] ^ shown->pixels[i]) & 0xFFFFFF) != 0 ? 1 : 0;
    EXPECT_EQ(differ, 0) << docs << " differs from the screen drawn now (build/screens/" << name
                         << ") in " << differ << " pixels." << again;
  }

  TestWorld w{{.video = true}};
};

class Screens : public ScreenBase, public ::testing::WithParamInterface<const char*> {
 protected:
  const char* Path() const override { return GetParam(); }
};
std::string PathName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(Paths, Screens, ::testing::Values("opengl", "software", "cpu"), PathName);

// The docs show the CPU canvas's pictures, on every machine; the comparison of whole screens
// across the paths below holds the other paths to them.
class DocScreens : public ScreenBase {
 protected:
  const char* Path() const override { return "cpu"; }
};

// Rows of the bitmap font cell whose top is at y; its ink lies on rows 1 to 14.
Rect Band(int32_t y) { return {0, y, 1024, y + 16}; }

// A line of capitals and digits fills rows 1 to 14 of its 16-row cell, so the ink of a line
// whose cell starts at y lies on exactly y + 1 to y + 14. Looked for in a taller band between
// columns x0 and x1, a line one row off shows.
void ExpectLineAt(const Canvas& c, int32_t x0, int32_t x1, int32_t y, Rgb colour,
                  const std::string& what) {
  const Rect b = c.Bounds({x0, std::max(y - 8, 0), x1, std::min(y + 24, 768)}, colour);
  EXPECT_EQ(b.y0, y + 1) << what << " at y " << y;
  EXPECT_EQ(b.y1, y + 14) << what << " at y " << y;
}

// How many opaque pixels of a picture's frame, with its top left corner at (x, y), do not show
// on the canvas as they are: none for a picture in its place, most for one a row or a column
// off. Also the number of opaque pixels, through `opaque`.
int32_t Misplaced(const Canvas& c, const platform::Image& image, int32_t frame, int32_t x,
                  int32_t y, int32_t& opaque) {
  const platform::PixelMap map = platform::LockImage(image, frame);
  int32_t wrong = 0;
  opaque = 0;
  for (int32_t py = 0; py < image.height; ++py)
    for (int32_t px = 0; px < image.width; ++px) {
      const uint32_t p = platform::ReadPixel(map, px, py);
      if ((p >> 24) != 255) continue;
      ++opaque;
      if ((c.At(x + px, y + py) & 0xFFFFFF) != (p & 0xFFFFFF)) ++wrong;
    }
  platform::UnlockImage(image, frame);
  return wrong;
}
void ExpectPictureAt(const Canvas& c, const platform::Image& image, int32_t frame, int32_t x,
                     int32_t y, const char* what) {
  int32_t opaque = 0;
  const int32_t wrong = Misplaced(c, image, frame, x, y, opaque);
  ASSERT_GT(opaque, 0) << what;
  EXPECT_EQ(wrong, 0) << what << ": " << wrong << " of " << opaque << " opaque pixels";
}

TEST_P(Screens, TitleShowsTheTableInYellowWithItsColumnsAligned) {
  w.g.gameMode = Title;
  const Canvas c = Compose();
  const int32_t base = GetFontWidth(w.g, "10") + 312;
  ASSERT_EQ(base, 334);
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t y = 160 + 24 * i;
    const std::string rank = std::to_string(i + 1);
    const std::string score = std::to_string(w.g.hiScores[i]);
    const Rect rankCol{base - GetFontWidth(w.g, rank), y, base, y + 16};
    const Rect scoreCol{base + 128 - GetFontWidth(w.g, score), y, base + 128, y + 16};
    const Rect nameCol{base + 144, y, base + 144 + GetFontWidth(w.g, w.g.hiNames[i]), y + 16};
    const int inRow = c.Count(Band(y), kYellow);
    EXPECT_GT(c.Count(rankCol, kYellow), 0) << "row " << i;
    EXPECT_GT(c.Count(scoreCol, kYellow), 0) << "row " << i;
    EXPECT_GT(c.Count(nameCol, kYellow), 0) << "row " << i;
    EXPECT_EQ(c.Count(rankCol, kYellow) + c.Count(scoreCol, kYellow) + c.Count(nameCol, kYellow),
              inRow)
        << "row " << i;
  }
  // Nothing yellow between the rows: the ink of a cell stops at its row 14.
  for (int32_t i = 0; i < 10; ++i)
    EXPECT_EQ(c.Count({0, 176 + 24 * i, 1024, 184 + 24 * i}, kYellow), 0);
}

// A name of any length may come from "scores". The title screen with a megabyte-long name
// looks exactly as with the part of it that reaches past the edge, and draws no more glyphs.
TEST_P(Screens, AnOverlongNameIsDrawnOnlyAsFarAsTheCanvasReaches) {
  w.g.gameMode = Title;
  auto frame = [&](const std::string& name) {
    w.g.hiNames[0] = name;
    w.g.hiNames[9] = name;
    const int64_t before = w.pf.draw.imagesDrawn();
    ComposeFrame(w.g);
    return std::make_pair(w.pf.draw.imagesDrawn() - before, w.pf.draw.ReadCanvas());
  };
  // From x = 478, 40 glyphs of 20 px reach past 1024; "MW" alternate so that cut-offs show.
  std::string fits;
  while (fits.size() < 40) fits += "MW";
  std::string huge;
  while (huge.size() < (1u << 20)) huge += "MW";
  const auto [fitsDraws, fitsCanvas] = frame(fits);
  const auto [hugeDraws, hugeCanvas] = frame(huge);
  EXPECT_EQ(hugeDraws, fitsDraws);
  EXPECT_TRUE(hugeCanvas == fitsCanvas);
  // And the frame is no dearer than one with a short name by more than a line of glyphs.
  const auto [shortDraws, shortCanvas] = frame("MW");
  EXPECT_LT(fitsDraws - shortDraws, 2 * 1024 / 4);
}

TEST_P(Screens, TitleTextsStandInTheirColoursAndPlaces) {
  struct Case {
    const char* what;
    int32_t joypadCount, joypadEnable;
    const char* line1;
    const char* line2;
  };
  const Case cases[] = {
      {"keyboard", 0, 0, "USE Z & X OR CURSOR KEYS TO MOVE", "PRESS SPACE TO FIRE AND START GAME"},
      {"joypad present", 1, 0, "USE Z & X OR CURSOR KEYS TO MOVE - J ENABLES JOYPAD",
       "PRESS SPACE TO FIRE AND START GAME"},
      {"joypad on", 1, 1, "USE JOYPAD TO MOVE AND FIRE - J DISABLES JOYPAD",
       "PRESS BUTTON 1 OR 2 TO FIRE AND START GAME"},
  };
  w.g.gameMode = Title;
  for (const Case& k : cases) {
    w.g.joypadCount = k.joypadCount;
    w.g.joypadEnable = k.joypadEnable;
    const Canvas c = Compose();
    // Centred lines: their ink spans the text's measured width around x 512 (the faint
    // right edge of the last glyph may vanish into the backdrop).
    const auto expectCentred = [&](const std::string& text, int32_t y, Rgb colour) {
      EXPECT_GT(c.Count(Band(y), colour), 0) << k.what << ": " << text;
      const Rect b = c.Bounds(Band(y), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
      const int32_t left = 512 - GetFontWidth(w.g, text) / 2;
      EXPECT_GE(b.x0, left) << k.what << ": " << text;
      EXPECT_LE(b.x0, left + 3) << k.what << ": " << text;
      EXPECT_LT(b.x1, left + GetFontWidth(w.g, text)) << k.what << ": " << text;
      EXPECT_GE(b.x1, left + GetFontWidth(w.g, text) - 3) << k.what << ": " << text;
    };
    expectCentred("LAST SCORE - 0", 440, kOlive);
    expectCentred(k.line1, 524, kMagenta);
    expectCentred(k.line2, 554, kMagenta);
    expectCentred("PRESS M TO TOGGLE MUSIC", 584, kMagenta);
    ExpectLineAt(c, 0, 1024, 440, kOlive, "LAST SCORE");
    for (int32_t y : {524, 554, 584}) ExpectLineAt(c, 0, 1024, y, kMagenta, k.what);
    for (int32_t y : {688, 728}) {
      const Rect b = c.Bounds(Band(y), kCyan);
      EXPECT_GE(b.x0, 16) << y;
      EXPECT_LE(b.x0, 19) << y;
      ExpectLineAt(c, 0, 512, y, kCyan, "credit line");
    }
    ExpectCleanState(w.g, k.what);
  }
}

TEST_P(Screens, TitleAndLogoSitWhereTheirHandlesPutThem) {
  w.g.gameMode = Title;
  const Canvas c = Compose();
  const int32_t lw = platform::ImageWidth(*w.g.images.imgLogo);
  const int32_t lh = platform::ImageHeight(*w.g.images.imgLogo);
  const int32_t tw = platform::ImageWidth(*w.g.images.imgTitle);
  const int32_t th = platform::ImageHeight(*w.g.images.imgTitle);
  const auto changed = [&](Rect r) { return c.Drawn(r); };
  EXPECT_TRUE(changed({1024 - 16 - lw, 768 - 16 - lh, 1024 - 16, 768 - 16}));
  EXPECT_FALSE(changed({1008, 0, 1024, 768}));   // the logo keeps 16 px from the right edge
  EXPECT_FALSE(changed({600, 752, 1024, 768}));  // and from the bottom
  EXPECT_TRUE(changed({512 - tw / 2, 64 - th / 2, 512 + tw / 2, 64 + th / 2}));
  EXPECT_FALSE(changed({0, 0, 1024, 64 - th / 2}));
  ExpectPictureAt(c, *w.g.images.imgTitle, 0, 512 - tw / 2, 64 - th / 2, "the title");
  ExpectPictureAt(c, *w.g.images.imgLogo, 0, 1024 - 16 - lw, 768 - 16 - lh, "the logo");
}

TEST_P(Screens, NameEntryAsksForTheNameInsteadOfTheInstructions) {
  w.g.gameMode = NameEntry;
  w.g.hiNames[3] = "AB";  // typed so far
  const Canvas c = Compose();
  EXPECT_GT(c.Count(Band(524), kWhite), 0);
  EXPECT_GT(c.Count(Band(554), kWhite), 0);
  EXPECT_EQ(c.Count(kWholeScreen, kMagenta), 0);
  EXPECT_EQ(c.Count(kWholeScreen, kOlive), 0);
  const int32_t base = 334;
  const Rect typed = c.Bounds({base + 144, 232, 1024, 248}, kYellow);
  EXPECT_GE(typed.x1, base + 144 + GetFontWidth(w.g, "A")) << "the row shows the name so far";
  EXPECT_LT(typed.x1, base + 144 + GetFontWidth(w.g, "AB"));
  ExpectCleanState(w.g, "name entry");
}

TEST_P(Screens, PlayfieldBarHasGoldDigitsWhiteLabelsAndTheSpareLives) {
  StartPlaying(Playing);
  w.g.player.score = 1234;
  ASSERT_EQ(w.g.player.lives, 3);
  const Canvas c = Compose();
  // The digits: 256 x 32 at (0, 16) and (768, 16), gold, nothing gold between them.
  const Rect left = c.Bounds({0, 0, 1024, 64}, IsGold);
  EXPECT_GE(left.x0, 0);
  EXPECT_LT(left.x0, 8);
  EXPECT_GE(left.y0, 16);
  EXPECT_LT(left.y1, 48);
  EXPECT_GT(c.Count({0, 16, 256, 48}, IsGold), 500);
  EXPECT_GT(c.Count({768, 16, 1024, 48}, IsGold), 500);
  EXPECT_EQ(c.Count({256, 16, 768, 48}, IsGold), 0);
  // The labels on rows 0 to 15, centred over the digits.
  const Rect score = c.Bounds({0, 0, 512, 16}, kWhite);
  const Rect hiScore = c.Bounds({512, 0, 1024, 16}, kWhite);
  EXPECT_NEAR((score.x0 + score.x1) / 2, 128, 3);
  EXPECT_NEAR((hiScore.x0 + hiScore.x1) / 2, 896, 3);
  // Two spare lives at x 992 and 960, none at 928; "WAVE 1" from x 0 on the bottom line.
  EXPECT_TRUE(c.Drawn({992, 752, 1024, 768}));
  EXPECT_TRUE(c.Drawn({960, 752, 992, 768}));
  EXPECT_FALSE(c.Drawn({600, 752, 960, 768}));
  ExpectPictureAt(c, *w.g.images.imgLife, 0, 992, 752, "the first spare life");
  ExpectPictureAt(c, *w.g.images.imgLife, 0, 960, 752, "the second spare life");
  ExpectLineAt(c, 0, 512, 752, kWhite, "WAVE 1");
  ExpectLineAt(c, 0, 512, 0, kWhite, "SCORE");
  ExpectLineAt(c, 512, 1024, 0, kWhite, "HI-SCORE");
  const Rect wave = c.Bounds({0, 752, 512, 768}, kWhite);
  EXPECT_LT(wave.x0, 3);
  EXPECT_LT(wave.x1, GetFontWidth(w.g, "WAVE 1"));
  EXPECT_GE(wave.x1, GetFontWidth(w.g, "WAVE 1") - 3);
  EXPECT_EQ(c.Count(Band(376), kWhite), 0);  // not paused
  ExpectCleanState(w.g, "playfield");
}

TEST_P(Screens, PowerUpAndSkillShotShowOnlyWhenEarned) {
  StartPlaying(Playing);
  struct Case {
    const char* what;
    int32_t power, bonusAttempt, shotCount;
    bool powerUp, skillShot;
  };
  const Case cases[] = {
      {"nothing", 0, 0, 0, false, false},
      {"double shot", 1, 0, 0, true, false},
      {"triple shot, attempts left", 2, 2, 0, true, true},
      {"last attempt with a shot in the air", 0, 1, 1, false, true},
      {"last attempt, no shot", 0, 1, 0, false, false},
  };
  for (const Case& k : cases) {
    w.g.player.power = k.power;
    w.g.bonusAttempt = k.bonusAttempt;
    w.g.shotCount = k.shotCount;
    const Canvas c = Compose();
    EXPECT_EQ(c.Count({384, 0, 640, 16}, kWhite) > 0, k.powerUp) << k.what;
    EXPECT_EQ(c.Drawn({496, 16, 528, 48}), k.powerUp) << k.what;
    EXPECT_EQ(c.Count(Band(64), kGreen) > 0, k.skillShot) << k.what;
  }
}

TEST_P(Screens, PausedAndGameOverCoverTheMiddleRows) {
  StartPlaying(Playing);
  w.g.gamePause = 1;
  Canvas c = Compose();
  // Centred on row 384: the cell's top half a cell (8 rows) above it.
  Rect b = c.Bounds({0, 64, 1024, 700}, kWhite);  // above the cannon
  EXPECT_EQ(b.y0, 377);
  EXPECT_EQ(b.y1, 390);
  EXPECT_NEAR((b.x0 + b.x1) / 2, 512, 3);

  // Game over: yellow on the same rows; no cannon and no spare lives (lives is 0).
  StartPlaying(GameOver);
  w.g.player.lives = 0;
  c = Compose();
  b = c.Bounds({0, 64, 1024, 700}, kYellow);
  EXPECT_EQ(b.y0, 377);
  EXPECT_EQ(b.y1, 390);
  EXPECT_NEAR((b.x0 + b.x1) / 2, 512, 3);
  EXPECT_EQ(c.Count({0, 64, 1024, 752}, kWhite), 0);  // not "PAUSED"
  EXPECT_FALSE(
      c.Drawn({w.g.player.x - 40, w.g.player.y - 24, w.g.player.x + 40, w.g.player.y + 24}));
  EXPECT_FALSE(c.Drawn({600, 752, 1024, 768}));
  ExpectCleanState(w.g, "game over");
}

// Hidden, the game goes on (its ticks run, the stars move) but nothing is drawn; the first
// frame once it is shown again is drawn whole.
TEST_P(Screens, AHiddenWindowRunsItsTicksButDrawsNothingUntilShownAgain) {
  SDL_Window* window = w.pf.display.internals()->window;
  w.g.gameMode = Title;
  w.g.gameTime = w.g.MilliSecs();
  int32_t flips = 0;
  w.pf.display.SetFlipObserver([&] { flips += 1; });
  Render(w.g);
  const std::vector<uint32_t> shownLast = w.pf.draw.ReadCanvas();

  SDL_HideWindow(window);
  const float starY = w.g.starList.First()->y;
  int64_t ticks = 0;
  for (int frame = 0; frame < 5; ++frame) {
    w.clock.Advance(20);
    RunFrame(w.g);
    ticks += w.g.logicCount;
  }
  EXPECT_EQ(ticks, 26);  // 100 ms of ticks, 4 ms apart, both ends included
  EXPECT_NE(w.g.starList.First()->y, starY);
  EXPECT_EQ(flips, 6);
  EXPECT_TRUE(w.pf.draw.ReadCanvas() == shownLast) << "drawn while hidden";

  SDL_ShowWindow(window);
  Render(w.g);
  const std::vector<uint32_t> shown = w.pf.draw.ReadCanvas();
  ComposeFrame(w.g);  // the same state drawn again, whole
  EXPECT_TRUE(shown == w.pf.draw.ReadCanvas());
  EXPECT_FALSE(shown == shownLast);
}

TEST_P(Screens, RenderPresentsTheFrameAndLeavesTheDrawingStateAsItFoundIt) {
  for (int32_t mode : {0, 1, 2, 3, 7}) {
    w.g.gameMode = mode;
    w.g.gamePause = mode == Playing ? 1 : 0;
    Render(w.g);
    ExpectCleanState(w.g, "Render");
    EXPECT_EQ(w.pf.draw.blend(), platform::kAlphaBlend) << mode;
  }
  ShowHSTable(w.g);
  ExpectCleanState(w.g, "ShowHSTable");
  w.pf.draw.SetColor(10, 20, 30);
  DrawFont(w.g, "KEEPS", 0, 0, 1, 1);
  DrawDigits(w.g, "12", 0, 0);
  EXPECT_EQ(w.pf.draw.red(), 10) << "text drawing keeps the caller's tint";
}

TEST_P(Screens, DrawFontCentresOnBothAxes) {
  const Canvas c = OnBlack([&] { DrawFont(w.g, "PAUSED", 512, 384, 1, 1); });
  const Rect b = c.Bounds(kWholeScreen, [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
  const int32_t width = GetFontWidth(w.g, "PAUSED");
  EXPECT_GE(b.y0, 376);
  EXPECT_LE(b.y1, 391);
  // Glyphs start at their cell's left column and end at their measured width.
  EXPECT_GE(b.x0, 512 - width / 2);
  EXPECT_LE(b.x0, 512 - width / 2 + 2);
  EXPECT_LT(b.x1, 512 - width / 2 + width);
  EXPECT_GE(b.x1, 512 - width / 2 + width - 3);
}

TEST_P(Screens, DrawDigitsShowsTheLastEightPaddedWithZeros) {
  const struct {
    const char* digits;
    const char* shown;
  } cases[] = {{"1000000", "01000000"}, {"0", "00000000"}, {"1234567890", "34567890"}};
  for (const auto& k : cases) {
    const Canvas c = OnBlack([&] {
      DrawDigits(w.g, k.digits, 0, 100);
      for (int32_t i = 0; i < 8; ++i)
        DrawImage(w.g, w.g.images.imgDigits, static_cast<float>(32 * i), 300.0f, k.shown[i] - '0');
    });
    int differing = 0;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 256; ++x) differing += c.At(x, 100 + y) != c.At(x, 300 + y);
    EXPECT_EQ(differing, 0) << k.digits;
    EXPECT_EQ(c.Count({256, 100, 1024, 132}, [](uint32_t p) { return (p & 0xFFFFFF) != 0; }), 0)
        << k.digits;
  }
}

TEST_P(Screens, TimedMessagesFadeOverTheirLast500Ms) {
  w.clock.Set(20000);
  hudMessage::Create(w.g, 512, 384, "I", 2);
  hudMessage::Create(w.g, 512, 500, "I", 0);
  // The brightest pixel of the "I" at each age (white on black).
  const auto peak = [&](int32_t age, int32_t y) {
    w.clock.Set(20000 + age);
    const Canvas c = OnBlack([&] { hudMessage::DrawAll(w.g); });
    int32_t top = 0;
    for (int32_t yy = y - 8; yy < y + 8; ++yy)
      for (int32_t x = 500; x < 524; ++x) top = std::max(top, Red(c.At(x, yy)));
    return top;
  };
  EXPECT_EQ(peak(0, 384), 255);
  EXPECT_EQ(peak(1500, 384), 255);
  EXPECT_NEAR(peak(1750, 384), 127, 2);
  EXPECT_EQ(peak(2000, 384), 0);
  EXPECT_EQ(peak(0, 500), 0) << "a message of 0 seconds is never seen";
  ExpectCleanState(w.g, "hudMessage::DrawAll");
}

TEST_P(Screens, StarsAreDrawnAtTheirFractionalRow) {
  if (std::string(GetParam()) == "software")
    GTEST_SKIP() << "SDL's software renderer draws at whole pixels";
  // The brightness-weighted middle row of one large star: filtered, it follows the
  // fraction; sampled at the nearest pixel, it would jump by whole rows.
  const auto middleRow = [&](float y) {
    w.g.starList.Clear();
    w.g.starList.Add({100, y, 3});
    const Canvas c = OnBlack([&] { star::DrawAll(w.g); });
    double sum = 0.0, weighted = 0.0;
    for (int32_t yy = 80; yy < 120; ++yy)
      for (int32_t x = 80; x < 120; ++x) {
        sum += Red(c.At(x, yy));
        weighted += Red(c.At(x, yy)) * (yy + 0.5);
      }
    return weighted / sum;
  };
  const double whole = middleRow(100.0f);
  EXPECT_NEAR(whole, 100.0, 0.1);
  EXPECT_NEAR(middleRow(100.25f) - whole, 0.25, 0.1);
  EXPECT_NEAR(middleRow(100.5f) - whole, 0.5, 0.1);
  ExpectCleanState(w.g, "star::DrawAll");
}

TEST_P(Screens, IntroCrossFadeShowsTheOutgoingPictureOverTheIncoming) {
  // Every keyboard poll moves the scripted clock on by 1 ms; Escape goes down at the check of
  // the 51st frame of the first fade, whose a is 0.5. The canvas keeps that frame.
  w.clock.Set(0);
  int32_t lastPoll = 0;
  int delays = 0;
  w.input.SetPoll([&](platform::ScriptedInput& input) {
    const int32_t now = w.pf.clock.MilliSecs();
    if (now - lastPoll >= 10) ++delays;  // a fade frame's Delay(10) came between
    if (delays == 50) input.Feed({platform::InputEvent::kKeyDown, 27, false});
    lastPoll = now;
    w.clock.Advance(1);
  });
  RunIntro(w.g);
  w.input.SetPoll(nullptr);
  ASSERT_EQ(delays, 50);
  const Canvas c{w.pf.draw.ReadCanvas()};

  // Over black: incoming P at alpha (1 - a), then outgoing L over it at alpha a.
  const Images& im = w.g.images;
  const platform::PixelMap logo = platform::LockImage(*im.imgLogoLge, 0);
  const platform::PixelMap presents = platform::LockImage(*im.imgPresents, 0);
  const double ai = static_cast<int>(0.5f * 255.0f) / 255.0;
  const double ao = ai;
  int compared = 0, matched = 0, reversedMatched = 0;
  for (int32_t y = 384 - 28; y < 384 + 28; ++y) {
    for (int32_t x = 512 - 166; x < 512 + 166; ++x) {
      const uint32_t l = platform::ReadPixel(logo, x - 272, y - 224);
      const uint32_t p = platform::ReadPixel(presents, x - 346, y - 356);
      if ((l >> 24) != 255 || (p >> 24) != 255 || std::abs(Red(l) - Red(p)) < 60) continue;
      ++compared;
      const double overIn = Red(l) * ao + Red(p) * ai * (1 - ao);
      const double inOver = Red(p) * ai + Red(l) * ao * (1 - ai);
      matched += std::abs(Red(c.At(x, y)) - overIn) <= 3;
      reversedMatched += std::abs(Red(c.At(x, y)) - inOver) <= 3;
    }
  }
  ASSERT_GT(compared, 100);
  EXPECT_GT(matched, compared * 9 / 10);
  EXPECT_LT(reversedMatched, compared / 10);

  // The footer: the address from x 0 and the version ending at the right edge.
  const auto ink = [](uint32_t px) { return (px & 0xFFFFFF) != 0; };
  const int32_t addressWidth = platform::Draw::TextWidth(kStudioAddress);
  EXPECT_LT(c.Bounds({0, 752, 512, 768}, ink).x0, 3);
  EXPECT_EQ(c.Count({addressWidth, 752, 984, 768}, ink), 0);
  EXPECT_GE(c.Bounds({984, 752, 1024, 768}, ink).x0, 984);
  EXPECT_GT(c.Bounds({984, 752, 1024, 768}, ink).x1, 1016);
  ExpectCleanState(w.g, "the intro");
  EXPECT_EQ(w.pf.draw.blend(), platform::kAlphaBlend);
}

TEST_F(DocScreens, ScreenshotsForTheDocs) {
  w.g.gameMode = Title;
  w.g.player.score = 48210;
  Compose();
  SaveForTheDocs("title.png");

  w.g.gameMode = NameEntry;
  w.g.hiScores[2] = 812340;
  w.g.hiNames[2] = "ROSA";
  Compose();
  SaveForTheDocs("name_entry.png");

  ASSERT_NO_FATAL_FAILURE(BusyPlayfield(w));
  Compose();
  SaveForTheDocs("playfield.png");

  GameLost(w);
  Compose();
  SaveForTheDocs("game_over.png");
}

// A 16 x 16 picture without an alpha channel, loaded with the mask flag: quarters of black,
// red, green and blue.
const std::unique_ptr<platform::Image>& MaskedRgb() {
  static const std::unique_ptr<platform::Image> image = [] {
    platform::Picture rgb;
    rgb.width = rgb.height = 16;
    rgb.hasAlpha = false;
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        const uint32_t quarter[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        rgb.pixels.push_back(quarter[(y / 8) * 2 + x / 8]);
      }
    return platform::ImageFromPicture(rgb, 16, 16, 0, 1, platform::kMasked);
  }();
  return image;
}

// The screens of the comparison below, drawn in this order on a fresh world of each path.
struct Scene {
  const char* name;
  std::function<void(TestWorld&)> draw;
  bool atWholePixels = true;  // false: frames scaled and at fractions of a pixel
};
// A frame of the intro's first cross-fade (the logo to "presents") or its second ("presents"
// to the game's name) at fade value a.
Scene FadeScene(const char* name, bool second, double a) {
  return {name, [second, a](TestWorld& w) {
            const Images& im = w.g.images;
            if (second)
              DrawCrossFade(w.g, im.imgLoadTitle, im.imgPresents, a);
            else
              DrawCrossFade(w.g, im.imgPresents, im.imgLogoLge, a);
          }};
}

const std::vector<Scene>& ComparedScenes() {
  static const std::vector<Scene> scenes = {
      {"title",
       [](TestWorld& w) {
         w.g.gameMode = Title;
         w.g.player.score = 48210;
         ComposeFrame(w.g);
       }},
      {"name entry",
       [](TestWorld& w) {
         w.g.gameMode = NameEntry;
         w.g.hiNames[2] = "ROSA";
         ComposeFrame(w.g);
       }},
      {"busy playfield",
       [](TestWorld& w) {
         BusyPlayfield(w);
         ComposeFrame(w.g);
       }},
      {"paused",
       [](TestWorld& w) {
         w.g.gamePause = 1;
         ComposeFrame(w.g);
         w.g.gamePause = 0;
       }},
      {"game over",
       [](TestWorld& w) {
         GameLost(w);
         ComposeFrame(w.g);
       }},
      FadeScene("first fade at 0.75", false, 0.75),
      FadeScene("first fade at 0.5", false, 0.5),
      FadeScene("first fade at 0.25", false, 0.25),
      FadeScene("second fade at 0.5", true, 0.5),
      {"scaled and tinted",
       [](TestWorld& w) {
         w.g.gameMode = -1;  // the background and the stars
         ComposeFrame(w.g);
         platform::Draw& d = w.pf.draw;
         const Images& im = w.g.images;
         const Rgb tints[] = {kWhite, kYellow, kMagenta, kCyan, kGreen, kOlive};
         const float scales[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.75f, 4.0f};
         for (int32_t i = 0; i < 6; ++i) {
           d.SetColor(tints[i].r, tints[i].g, tints[i].b);
           d.SetScale(scales[i], scales[i]);
           const float x = 90.0f + 160.0f * static_cast<float>(i);
           d.DrawImage(*im.imgAlien, x + 0.25f, 200.5f, i % 4);
           d.SetAlpha(0.6f);
           d.DrawImage(*im.imgExplosion, x, 420.75f, 4 + i % 6);
           d.SetAlpha(1.0f);
           d.DrawImage(*im.imgBonus, x + 0.5f, 620.0f, i % 4);
         }
         d.SetScale(1, 1);
         // A picture without an alpha channel, masked: its black is clear.
         d.SetColor(255, 255, 255);
         for (float scale : {1.0f, 2.0f}) {
           d.SetScale(scale, scale);
           d.DrawImage(*MaskedRgb(), 880.0f + 40.0f * scale, 40.0f, 0);
         }
         d.SetScale(1, 1);
         d.SetColor(255, 230, 0);
         DrawDigits(w.g, "48210", 300, 40);
         d.SetColor(255, 255, 255);
         DrawFont(w.g, "SCALED AND TINTED", 512, 740, 1, 1);
       },
       false},
  };
  return scenes;
}

// The scenes as one path draws them, read back.
std::vector<std::vector<uint32_t>> DrawScenes(const char* path) {
  TestWorld w{{.video = true}};
  const std::string failed = OpenScreens(w, path);
  EXPECT_EQ(failed, "") << path;
  if (!failed.empty()) return {};
  std::vector<std::vector<uint32_t>> pictures;
  for (const Scene& scene : ComparedScenes()) {
    scene.draw(w);
    pictures.push_back(w.pf.draw.ReadCanvas());
    ExpectCleanState(w.g, scene.name);
  }
  return pictures;
}

// How far one picture lies from another: the largest difference of a channel, the share of
// pixels with a channel more than 3 levels off (SDL's software blender alone rounds up to 3
// levels under the exact mix), and the largest difference of a channel's mean over an 8 x 8
// block (a frame a fraction of a pixel off moves its ink, not its light).
struct Drift {
  int32_t most = 0;
  double share = 0;
  double block = 0;
};
Drift Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  Drift d;
  int64_t beyond = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int32_t worst = 0;
    for (int32_t (*c)(uint32_t) : {Red, Green, Blue})
      worst = std::max(worst, std::abs(c(a[i]) - c(b[i])));
    d.most = std::max(d.most, worst);
    beyond += worst > 3 ? 1 : 0;
  }
  d.share = static_cast<double>(beyond) / static_cast<double>(a.size());
  for (int32_t by = 0; by < 768; by += 8)
    for (int32_t bx = 0; bx < 1024; bx += 8)
      for (int32_t (*c)(uint32_t) : {Red, Green, Blue}) {
        int32_t sa = 0, sb = 0;
        for (int32_t y = by; y < by + 8; ++y)
          for (int32_t x = bx; x < bx + 8; ++x) {
            sa += c(a[static_cast<size_t>(y) * 1024 + x]);
            sb += c(b[static_cast<size_t>(y) * 1024 + x]);
          }
        d.block = std::max(d.block, std::abs(sa - sb) / 64.0);
      }
  return d;
}

// One picture on every path: each screen drawn on OpenGL and on SDL's software renderer against
// the same screen on the CPU canvas (the docs' path). The tolerance: no channel of any pixel
// more than 24 levels off, no more than a quarter of a percent of the pixels more than 3 levels
// off, and no 8 x 8 block's mean more than 4 levels off. Measured here: OpenGL (llvmpipe) at
// most 15 levels, 0.03 % and 2.3 levels, on the scaled screen; elsewhere 6 levels at most.
// SDL's software renderer draws at whole pixels and samples the nearest pixel when it scales,
// so on the scaled screen only the blocks hold it, within 24 levels (measured 14).
TEST(PathsAgree, WholeScreensOnEveryPathMatchTheCpuCanvas) {
  const auto cpu = DrawScenes("cpu");
  ASSERT_EQ(cpu.size(), ComparedScenes().size());
  for (const char* path : {"opengl", "software"}) {
    const auto other = DrawScenes(path);
    ASSERT_EQ(other.size(), cpu.size()) << path;
    for (size_t i = 0; i < cpu.size(); ++i) {
      const Scene& scene = ComparedScenes()[i];
      const Drift d = Compare(other[i], cpu[i]);
      std::cout << "[ measured ] " << path << ", " << scene.name << ": most " << d.most
                << " levels, " << d.share * 100 << " % beyond 3, blocks " << d.block << "\n";
      const bool blocksOnly = std::string(path) == "software" && scene.atWholePixels == false;
      SCOPED_TRACE(::testing::Message() << path << ", " << scene.name);
      EXPECT_LE(d.block, blocksOnly ? 24.0 : 4.0);
      if (blocksOnly) continue;
      EXPECT_LE(d.most, 24);
      EXPECT_LE(d.share, 0.0025);
    }
  }
}

}  // namespace
