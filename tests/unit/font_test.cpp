// The bitmap font measured from the shipped font picture: glyph lookup and text widths.
#include "presentation/font.h"

#include <gtest/gtest.h>

#include <string>

#include "presentation/graphics.h"
#include "support/test_world.h"

namespace {

// Checks glyph lookup by itself, then text widths with the shipped font picture loaded and
// measured, then widths with no picture loaded. LoadAllImages has to come before MeasureFont,
// because the widths are read from the loaded picture.
TEST(Font, CharIndexFindsTheGlyphOrElseTheSpace) {
  const std::pair<char, int32_t> cases[] = {
      {'0', 0},  {'9', 9},  {'A', 10}, {'Z', 35}, {'.', 36},  {' ', 37},
      {'-', 38}, {'&', 39}, {'a', 37}, {'!', 37}, {'\0', 37}, {'\xe9', 37},
  };
  for (const auto& [ch, index] : cases) EXPECT_EQ(CharIndex(ch), index) << int(ch);
}

class MeasuredFont : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadAllImages(w.g));
    MeasureFont(w.g);
  }
  TestWorld w;
};

TEST_F(MeasuredFont, WidthsComeFromTheRightmostInkedColumn) {
  // Widths add up with no gap between glyphs: "10" is 7 + 15 = 22.
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 15}, {"1", 7},  {"I", 4},  {".", 4},   {"M", 20},
      {"W", 20}, {"-", 12}, {"&", 15}, {"10", 22},  // the table's rank column rests on this
  };
  for (const auto& [text, width] : cases) EXPECT_EQ(GetFontWidth(w.g, text), width) << text;
}

TEST_F(MeasuredFont, SpaceAndCharactersWithoutAGlyphAdvanceSix) {
  EXPECT_EQ(w.g.fontWidth[37], 6);
  EXPECT_EQ(GetFontWidth(w.g, ""), 0);
  EXPECT_EQ(GetFontWidth(w.g, "  "), 12);
  // Lower-case letters fall back to the space's glyph, so seven of them give 7 * 6 = 42.
  EXPECT_EQ(GetFontWidth(w.g, "krellix"), 42);
  EXPECT_EQ(GetFontWidth(w.g, "A B"), GetFontWidth(w.g, "A") + 6 + GetFontWidth(w.g, "B"));
}

TEST(Font, WithoutTheFontPictureOnlyTheSpaceHasAWidth) {
  TestWorld w;
  // Without LoadAllImages the letters measure 0, but the space still gets its 6.
  MeasureFont(w.g);
  EXPECT_EQ(GetFontWidth(w.g, "SCORE"), 0);
  EXPECT_EQ(GetFontWidth(w.g, " "), 6);
}

}  // namespace
