// "config" and "scores": byte-exact round trips, damaged files, and two copies of the game
// saving into one folder.
#include "devices/saved_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <utility>
#include <vector>

#ifndef _WIN32
#include "support/child.h"
#endif

#include "shell/high_scores.h"
#include "support/test_world.h"

namespace {

// Builds the bytes a default table should have on disk: ten pairs of score line and name line,
// each ended by CR LF. Scores fall by 100000 a row, from 1000000 in row 0 to 100000 in row 9.
std::string DefaultScoresFile() {
  std::string s;
  for (int i = 0; i < 10; ++i) s += std::to_string(1000000 - 100000 * i) + "\r\nZELMARK\r\n";
  return s;
}

TEST(SavedFiles, MissingFilesGiveDefaultsAndShutdownWritesThemExactly) {
  TestWorld w;
  ReadConfig(w.g);
  ReadScores(w.g);
  EXPECT_EQ(w.g.musicOn, 1);
  EXPECT_EQ(w.g.joypadEnable, 0);
  EXPECT_EQ(w.g.hiScores[0], 1000000);
  EXPECT_EQ(w.g.hiScores[9], 100000);
  EXPECT_EQ(w.g.hiNames[9], "ZELMARK");
  WriteScores(w.g);
  WriteConfig(w.g);
  EXPECT_EQ(w.folder.Read("scores"), DefaultScoresFile());
  // The explicit length is needed because the literal holds zero bytes, which would otherwise end
  // the string at once. The file is two 32-bit numbers, high byte first: 00 00 00 01 is music on,
  // then four zero bytes for the joypad.
  EXPECT_EQ(w.folder.Read("config"), std::string("\0\0\0\1\0\0\0\0", 8));
}

TEST(SavedFiles, RoundTripKeepsEveryByte) {
  TestWorld w;
  const std::string config("\0\0\0\5\0\0\0\0", 8);
  std::string scores;
  // The rows are out of order, repeat 7 and reach both ends of the 32-bit range, so a reader that
  // sorted, merged or clamped them would fail the byte comparison. Row 2 also gets an empty name
  // and row 4 a byte outside ASCII.
  const int32_t values[10] = {2147483647, 5, 0, -1, -2147483647 - 1, 7, 7, 3, 2, 1};
  for (int i = 0; i < 10; ++i)
    scores += std::to_string(values[i]) + "\r\n" + (i == 2 ? "" : "name" + std::to_string(i)) +
              (i == 4 ? "lower \xE9" : "") + "\r\n";
  w.folder.Write("config", config);
  w.folder.Write("scores", scores);
  ReadConfig(w.g);
  ReadScores(w.g);
  EXPECT_EQ(w.g.musicOn, 5);  // only zero and non-zero matter; written back as read
  EXPECT_EQ(w.g.hiScores[4], -2147483647 - 1);
  WriteScores(w.g);
  WriteConfig(w.g);
  EXPECT_EQ(w.folder.Read("config"), config);
  EXPECT_EQ(w.folder.Read("scores"), scores);
}

TEST(SavedFiles, ConfigAskingForAJoypadWithoutOneIsTurnedOff) {
  TestWorld w;
  w.folder.Write("config", std::string("\0\0\0\0\0\0\0\1", 8));
  w.g.joypadCount = 0;
  ReadConfig(w.g);
  EXPECT_EQ(w.g.joypadEnable, 0);
  // The first read cleared the flag only in memory. The file still asks for the joypad, so reading
  // it again with one attached turns it on.
  w.g.joypadCount = 1;
  ReadConfig(w.g);
  EXPECT_EQ(w.g.joypadEnable, 1);
  EXPECT_EQ(w.g.musicOn, 0);
}

// An empty file is not treated like a missing one: here music comes out 0, while a missing config
// leaves it at 1.
TEST(SavedFiles, ShortAndLongConfigs) {
  struct Case {
    std::string bytes;
    int32_t music, joypad;
  };
  const Case cases[] = {
      {"", 0, 0},                                        // empty: both off
      {std::string("\0\0\0\1\0", 5), 1, 0},              // second value cut short
      {std::string("\1\2", 2), 0x01020000, 0},           // missing bytes count as 0
      {std::string("\0\0\0\0\0\0\0\1extra", 13), 0, 1},  // the rest is ignored
      {std::string("\xff\xff\xff\xff\0\0\0\0", 8), -1, 0},
  };
  for (const Case& c : cases) {
    TestWorld w;
    w.g.joypadCount = 1;
    w.folder.Write("config", c.bytes);
    ReadConfig(w.g);
    EXPECT_EQ(w.g.musicOn, c.music) << testing::PrintToString(c.bytes);
    EXPECT_EQ(w.g.joypadEnable, c.joypad) << testing::PrintToString(c.bytes);
  }
}

// A line is read as leading blanks, an optional sign, an optional $ for hex or % for binary, then
// digits up to the first character that does not fit. So %102 stops at the 2 and gives binary 10,
// which is 2. Larger numbers keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1.
TEST(SavedFiles, ScoreLineValues) {
  struct Case {
    const char* line;
    int32_t value;
  };
  const Case cases[] = {
      {"1234", 1234},
      {" 1234xyz", 1234},
      {"-50", -50},
      {"+7", 7},
      {"abc", 0},
      {"", 0},
      {"$ff", 255},
      {"$FFfF", 65535},
      {"-$10", -16},
      {"%101", 5},
      {"%102", 2},
      {"$", 0},
      {"%", 0},
      {"\t 42", 42},
      {"4294967296", 0},
      {"4294967297", 1},
      {"2147483648", -2147483647 - 1},
      {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      {"$1FFFFFFFF", -1},
      {"- 5", 0},
      {"12 34", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(ScoreLineValue(c.line), c.value) << '"' << c.line << '"';
}

TEST(SavedFiles, DamagedScoresFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    int32_t row0;
    std::string name0;
    int32_t row9;
    std::string name9;
  };
  std::string lf = DefaultScoresFile();
  std::erase(lf, '\r');
  // Without LF the whole file is the first score line. Its digits stop at the CR, giving 1000000,
  // and the lines that are then missing read as 0 or an empty name, not as the defaults.
  std::string cr = DefaultScoresFile();
  std::erase(cr, '\n');
  const Case cases[] = {
      {"LF only", lf, 1000000, "ZELMARK", 100000, "ZELMARK"},
      {"CR only", cr, 1000000, "", 0, ""},  // one long line: its leading digits
      {"empty", "", 0, "", 0, ""},
      {"short", "77\r\nAB\r\n", 77, "AB", 0, ""},
      {"garbage", "x\r\n\x01\x02\r\n%11\r\n", 0, "\x01\x02", 0, ""},
      {"NUL ends a line", std::string("12\0\x33\r\nN", 7), 12, "3", 0, ""},
  };
  for (const Case& c : cases) {
    TestWorld w;
    w.folder.Write("scores", c.bytes);
    ReadScores(w.g);
    EXPECT_EQ(w.g.hiScores[0], c.row0) << c.what;
    EXPECT_EQ(w.g.hiNames[0], c.name0) << c.what;
    EXPECT_EQ(w.g.hiScores[9], c.row9) << c.what;
    EXPECT_EQ(w.g.hiNames[9], c.name9) << c.what;
  }
}

TEST(SavedFiles, GarbageIsWrittenBackInTheGamesOwnFormat) {
  TestWorld w;
  w.folder.Write("scores", "  12abc\nbob\n\n\n-0\n");
  ReadScores(w.g);
  WriteScores(w.g);
  // Five lines come in: 12abc, bob, two empty ones and -0. They pair up as 12 with bob, 0 with an
  // empty name, and 0 with a name that is missing.
  std::string expected = "12\r\nbob\r\n0\r\n\r\n0\r\n\r\n";
  for (int i = 3; i < 10; ++i) expected += "0\r\n\r\n";
  EXPECT_EQ(w.folder.Read("scores"), expected);
}

// A line is kept up to its bound; the rest of a longer one is skipped, and the rows after it
// are read as they stand.
TEST(SavedFiles, ALineIsKeptUpToItsBound) {
  const size_t bound = platform::kMostLineBytes;
  for (const size_t length : {bound, bound + 1, size_t(1) << 20}) {
    SCOPED_TRACE(length);
    TestWorld w;
    w.folder.Write("scores", "5\r\n" + std::string(length, 'Q') + "\r\n4\r\nX\r\n");
    ReadScores(w.g);
    EXPECT_EQ(w.g.hiNames[0], std::string(bound, 'Q'));
    // Had the tail of the long name been taken for the next line, this score would be 0 and the
    // later rows would slip.
    EXPECT_EQ(w.g.hiScores[1], 4);
    EXPECT_EQ(w.g.hiNames[1], "X");
  }
}

TEST(SavedFiles, AFolderThatCannotBeWrittenSkipsBothFilesQuietly) {
  TestWorld w;
  // A folder that is not a folder cannot be written even by root.
  std::filesystem::remove_all(w.folder.path());
  std::ofstream(w.folder.path()) << "not a folder";
  DefaultHighScores(w.g);
  WriteScores(w.g);
  WriteConfig(w.g);
  std::ifstream in(w.folder.path());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder");
}

// Root may write any file: as root, the save is made by another user, whose folder it is.
// On Windows the file's read-only flag holds for every user.
TEST(SavedFiles, AReadOnlyFileIsLeftAsItWas) {
  TestWorld w;
  w.folder.Write("config", std::string("\0\0\0\0\0\0\0\0", 8));
  ASSERT_EQ(chmod(w.folder.File("config").c_str(), 0444), 0);
  w.g.musicOn = 1;
#ifdef _WIN32
  WriteConfig(w.g);
#else
  const uid_t player = geteuid() == 0 ? kNobody : geteuid();
  for (const std::string& path : {w.folder.path(), w.folder.File("config")})
    ASSERT_EQ(chown(path.c_str(), player, player), 0);
  const ChildEnd end = InChild(player, [&] {
    WriteConfig(w.g);
    return 0;
  });
  ASSERT_TRUE(end.ok()) << end.what();
#endif
  EXPECT_EQ(w.folder.Read("config"), std::string(8, '\0'));
}

TEST(SavedFiles, AnUnfinishedWriteLeavesTheOldFileWholeAndNoTemporaryBehind) {
  TestWorld w;
  w.folder.Write("scores", "old\r\n");
  {
    auto stream = w.pf.files.WriteFile("scores");
    ASSERT_TRUE(stream);
    stream->WriteLine("new");
    // Dropped without CloseFile: as if the program died in the middle of the write.
  }
  EXPECT_EQ(w.folder.Read("scores"), "old\r\n");
  // One entry means only scores itself is left; a leftover temporary would make it two.
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(w.folder.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

using Rows = std::vector<std::pair<int32_t, std::string>>;

std::string ScoresFile(const Rows& rows) {
  std::string s;
  for (const auto& [score, name] : rows) s += std::to_string(score) + "\r\n" + name + "\r\n";
  return s;
}

// Rows 900, 800, ... 0, named R0 to R9.
Rows Tens() {
  Rows rows;
  for (int32_t i = 0; i < 10; ++i) rows.emplace_back(900 - 100 * i, "R" + std::to_string(i));
  return rows;
}

// Ten rows above every one of Tens(): 995, 985, ... 905.
Rows Better() {
  Rows rows;
  for (int32_t i = 0; i < 10; ++i) rows.emplace_back(995 - 10 * i, "A");
  return rows;
}

// `rows` with `tail` put in at `at`, cut to ten.
Rows With(Rows rows, size_t at, const Rows& tail) {
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), tail.begin(), tail.end());
  rows.resize(10);
  return rows;
}

// A second copy of the game, saving into the first one's folder.
struct Copy : TestWorld {
  explicit Copy(const TempFolder& shared) { pf.files = platform::Files(shared.path()); }
};

void Entry(Game& g, int32_t score, const std::string& name) {
  ASSERT_TRUE(EnterHighScore(g, score)) << score;
  g.hiNames[g.hiPos] = name;
}

// Two copies start from the same table, each makes its entries, and the first saves before
// the second: the second's save keeps the first's rows.
TEST(SavedFiles, TwoCopiesEachKeepTheirEntries) {
  struct Case {
    const char* what;
    Rows first, second;                                   // the entries each makes
    Rows saved;                                           // the table after both saved
    std::function<void(const TempFolder&)> between = {};  // done to the file after the first save
  };
  const Case cases[] = {
      {"the first copy's row above the second's",
       {{950, "A"}},
       {{650, "B"}},
       With(With(Tens(), 3, {{650, "B"}}), 0, {{950, "A"}})},
      {"the first copy's row below the second's",
       {{150, "A"}},
       {{850, "B"}},
       With(With(Tens(), 8, {{150, "A"}}), 1, {{850, "B"}})},
      {"equal scores: the one saved first stays above",
       {{500, "A"}},
       {{500, "B"}},
       With(Tens(), 5, {{500, "A"}, {500, "B"}})},
      {"equal to a row both found: below it",
       {{400, "A"}},
       {{400, "B"}, {400, "C"}},
       With(Tens(), 6, {{400, "A"}, {400, "B"}, {400, "C"}})},
      {"a full table of better rows leaves the second's out", Better(), {{150, "B"}}, Better()},
      {"the second's entries push the first's out",
       {{50, "A"}},
       {{920, "B"}, {910, "B"}},
       With(Tens(), 0, {{920, "B"}, {910, "B"}})},
      {"only the second copy made an entry", {}, {{250, "B"}}, With(Tens(), 7, {{250, "B"}})},
      {"only the first copy did: the second saves it back",
       {{250, "A"}},
       {},
       With(Tens(), 7, {{250, "A"}})},
      {"the first's file damaged: the second's table as it is",
       {{950, "A"}},
       {{650, "B"}},
       With(Tens(), 3, {{650, "B"}}),
       [](const TempFolder& f) { f.Write("scores", "950\r\nA\r\n"); }},
      {"LF line ends read as the same table",
       {{950, "A"}},
       {{650, "B"}},
       With(With(Tens(), 3, {{650, "B"}}), 0, {{950, "A"}}),
       [](const TempFolder& f) {
         std::string lf = f.Read("scores");
         std::erase(lf, '\r');
         f.Write("scores", lf);
       }},
      {"with more after the table: the second's as it is",
       {{950, "A"}},
       {{650, "B"}},
       With(Tens(), 3, {{650, "B"}}),
       [](const TempFolder& f) { f.Write("scores", f.Read("scores") + "1\r\n"); }},
      {"zero bytes after the table read as its end",
       {{950, "A"}},
       {{650, "B"}},
       With(With(Tens(), 3, {{650, "B"}}), 0, {{950, "A"}}),
       [](const TempFolder& f) { f.Write("scores", f.Read("scores") + std::string(5000, '\0')); }},
      {"the file gone: the second's table as it is",
       {{950, "A"}},
       {{650, "B"}},
       With(Tens(), 3, {{650, "B"}}),
       [](const TempFolder& f) { std::filesystem::remove(f.File("scores")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld a;
    Copy b(a.folder);
    a.folder.Write("scores", ScoresFile(Tens()));
    ReadScores(a.g);
    ReadScores(b.g);
    for (const auto& [score, name] : c.first) Entry(a.g, score, name);
    for (const auto& [score, name] : c.second) Entry(b.g, score, name);
    WriteScores(a.g);
    if (c.between) c.between(a.folder);
    WriteScores(b.g);
    EXPECT_EQ(a.folder.Read("scores"), ScoresFile(c.saved));
  }
}

// A copy that saves more than once (the browser saves each time the page is hidden) merges
// each time, and its own rows go in once, with the name as typed at the last save.
TEST(SavedFiles, ACopyThatSavesAgainCountsItsRowsOnce) {
  TestWorld a;
  Copy b(a.folder);
  a.folder.Write("scores", ScoresFile(Tens()));
  ReadScores(a.g);
  ReadScores(b.g);
  Entry(a.g, 500, "AN");  // saved with the name half typed
  WriteScores(a.g);
  Entry(b.g, 500, "B");
  WriteScores(b.g);
  a.g.hiNames[a.g.hiPos] = "ANNA";
  WriteScores(a.g);
  const Rows both = With(Tens(), 5, {{500, "ANNA"}, {500, "B"}});
  EXPECT_EQ(a.folder.Read("scores"), ScoresFile(both));
  // The table in memory is the one saved, and the name being typed stays with its row.
  EXPECT_EQ(a.g.hiNames[5], "ANNA");
  EXPECT_EQ(a.g.hiNames[6], "B");
  EXPECT_EQ(a.g.hiPos, 5);
  Entry(a.g, 250, "LATE");
  WriteScores(b.g);  // nothing new: keeps what is there
  WriteScores(a.g);
  EXPECT_EQ(a.folder.Read("scores"), ScoresFile(With(both, 9, {{250, "LATE"}})));

  // A copy that writes its table whole (an older game) drops this one's rows: they go back in.
  a.folder.Write("scores", ScoresFile(With(Tens(), 0, {{990, "OLD"}})));
  a.g.hiNames[9] = "LATER";
  WriteScores(a.g);
  EXPECT_EQ(a.folder.Read("scores"), ScoresFile({{990, "OLD"},
                                                 {900, "R0"},
                                                 {800, "R1"},
                                                 {700, "R2"},
                                                 {600, "R3"},
                                                 {500, "R4"},
                                                 {500, "ANNA"},
                                                 {400, "R5"},
                                                 {300, "R6"},
                                                 {250, "LATER"}}));
}

// With one copy, whatever the table was read from, the save is the table in memory: byte for
// byte what it was before copies merged.
TEST(SavedFiles, OneCopyWritesItsTableAsItStands) {
  for (const std::string& start :
       {ScoresFile(Tens()), std::string("5\nlf only\n"), std::string(""), std::string("x")}) {
    SCOPED_TRACE(start);
    TestWorld w;
    w.folder.Write("scores", start);
    ReadScores(w.g);
    Entry(w.g, 6, "NEW");
    w.g.hiScores[0] = 1;  // whatever else the table in memory holds is what is written
    const std::string expected = ScoresFile([&] {
      Rows rows;
      for (int32_t i = 0; i < 10; ++i) rows.emplace_back(w.g.hiScores[i], w.g.hiNames[i]);
      return rows;
    }());
    WriteScores(w.g);
    EXPECT_EQ(w.folder.Read("scores"), expected);
    WriteScores(w.g);
    EXPECT_EQ(w.folder.Read("scores"), expected);
  }
}

// A "scores" that cannot be read when the game saves is not written over.
TEST(SavedFiles, AScoresFileThatCannotBeReadAtTheSaveIsLeftAlone) {
  TestWorld w;
  w.folder.Write("scores", ScoresFile(Tens()));
  ReadScores(w.g);
  Entry(w.g, 950, "A");
  std::filesystem::remove(w.folder.File("scores"));
  std::filesystem::create_directory(w.folder.File("scores"));
  WriteScores(w.g);
  WriteConfig(w.g);
  EXPECT_TRUE(std::filesystem::is_directory(w.folder.File("scores")));
  EXPECT_EQ(w.folder.Read("config"), std::string("\0\0\0\1\0\0\0\0", 8));  // config still saved
}

}  // namespace
