// The high-score table: its defaults, where a score enters, and the typing of a name with its
// character set and its width limit in the real font.
#include "shell/high_scores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/font.h"
#include "presentation/graphics.h"
#include "support/test_world.h"

namespace {

TEST(HighScores, DefaultsRunFromAMillionDownInStepsOf100000) {
  TestWorld w;
  DefaultHighScores(w.g);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(w.g.hiScores[i], 1000000 - 100000 * i);
    EXPECT_EQ(w.g.hiNames[i], "ZELMARK");
  }
}

TEST(HighScores, AScoreGoesJustBelowEveryEqualOrHigherRow) {
  struct Case {
    const char* what;
    int32_t score;
    int32_t row;  // -1: stays out
  };
  const Case cases[] = {
      {"equal to row 9 stays out", 100000, -1},
      {"one more enters as row 9", 100001, 9},
      {"equal to row 3 enters as row 4", 700000, 4},
      {"between rows 3 and 4", 650000, 4},
      {"above all as row 0", 2000000, 0},
      {"nothing", 0, -1},
  };
  for (const Case& c : cases) {
    TestWorld w;
    DefaultHighScores(w.g);
    for (int i = 0; i < 10; ++i) w.g.hiNames[i] = std::to_string(i);
    std::vector<int32_t> scores(w.g.hiScores.begin(), w.g.hiScores.end());
    std::vector<std::string> names(w.g.hiNames.begin(), w.g.hiNames.end());
    if (c.row >= 0) {
      scores.insert(scores.begin() + c.row, c.score);
      names.insert(names.begin() + c.row, "");
      scores.pop_back();  // the old row 9 is lost
      names.pop_back();
    }
    EXPECT_EQ(EnterHighScore(w.g, c.score), c.row >= 0) << c.what;
    EXPECT_EQ(std::vector<int32_t>(w.g.hiScores.begin(), w.g.hiScores.end()), scores) << c.what;
    EXPECT_EQ(std::vector<std::string>(w.g.hiNames.begin(), w.g.hiNames.end()), names) << c.what;
    EXPECT_EQ(w.g.hiPos, c.row) << c.what;  // -1 until the first entry
  }
}

struct Typing : TestWorld {
  Typing() {
    EXPECT_TRUE(LoadAllImages(g));
    MeasureFont(g);
    DefaultHighScores(g);
    EnterHighScore(g, 150000);
  }
  const std::string& name() { return g.hiNames[g.hiPos]; }
  // One step per typed character; true when one of them finished the entry.
  bool Keys(const std::string& text) {
    Type(text);
    bool done = false;
    for (size_t i = 0; i < text.size(); ++i) done = NameEntryStep(g) || done;
    return done;
  }
};

TEST(NameEntry, LowerCaseTurnsUpperAndOnlyTheFontsCharactersAreTaken) {
  Typing w;
  EXPECT_FALSE(w.Keys("xy-z"));
  EXPECT_EQ(w.name(), "XY-Z");
  EXPECT_FALSE(w.Keys("!,~\t"));
  EXPECT_EQ(w.name(), "XY-Z");
  EXPECT_FALSE(w.Keys("0. &9"));
  EXPECT_EQ(w.name(), "XY-Z0. &9");
  // A character code past 8 bits is no letter of the set, whatever its low byte.
  w.input.Feed({platform::InputEvent::kChar, 0x141, false});
  EXPECT_FALSE(NameEntryStep(w.g));
  EXPECT_EQ(w.name(), "XY-Z0. &9");
}

TEST(NameEntry, BackspaceRemovesTheLastCharacterAndEnterFinishesEvenWhenEmpty) {
  Typing w;
  EXPECT_FALSE(w.Keys("\b"));  // on an empty name: nothing
  EXPECT_EQ(w.name(), "");
  w.Keys("ab\b");
  EXPECT_EQ(w.name(), "A");
  w.Keys("\b\b");
  EXPECT_EQ(w.name(), "");
  EXPECT_TRUE(w.Keys("\r"));
  EXPECT_EQ(w.name(), "");
  EXPECT_FALSE(NameEntryStep(w.g));  // nothing typed: nothing changes
}

TEST(NameEntry, TakesOneCharacterPerTickAndKeepsTheRestWaiting) {
  Typing w;
  w.Type("abc");
  NameEntryStep(w.g);
  EXPECT_EQ(w.name(), "A");
  NameEntryStep(w.g);
  NameEntryStep(w.g);
  EXPECT_EQ(w.name(), "ABC");
}

TEST(NameEntry, ANameMayBeExactly256PixelsWide) {
  Typing w;
  const int32_t wide = GetFontWidth(w.g, "W");
  ASSERT_GT(wide, 0);
  // Wide letters, then two narrower glyphs that make exactly 256, if the font has them.
  std::string full;
  while (GetFontWidth(w.g, full + "WW") <= 256) full += "W";
  std::string tail;
  for (char a : kGlyphOrder)
    for (char b : kGlyphOrder) {
      const std::string t{a, b};
      if (tail.empty() && GetFontWidth(w.g, std::string(1, b)) < wide &&
          GetFontWidth(w.g, full + t) == 256)
        tail = t;
    }
  ASSERT_FALSE(tail.empty()) << "no pair of glyphs completes 256 px";
  full += tail;
  w.Keys(full);
  EXPECT_EQ(w.name(), full);
  w.Keys(".");  // one more pixel column would be too many
  EXPECT_EQ(w.name(), full);
  // With room for a narrow glyph but not a wide one, the wide one is refused.
  w.Keys(std::string("\bW") + tail[1]);
  EXPECT_EQ(w.name(), full);
}

TEST(NameEntry, WithoutARowBeingTypedNothingBreaks) {
  TestWorld w;
  w.g.hiPos = -1;
  w.Type("a\r");
  EXPECT_FALSE(NameEntryStep(w.g));
  EXPECT_TRUE(NameEntryStep(w.g));
}

}  // namespace
