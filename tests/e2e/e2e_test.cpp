// The real program as a player meets it: six scenarios on a 1920 x 1080 virtual desktop.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <string>

#include "x_session.h"

namespace e2e {
namespace {

bool Yellow(int r, int g, int b) { return r > 180 && g > 180 && b < 100; }
bool DimYellow(int r, int g, int b) { return r > 140 && r < 235 && g > 140 && g < 235 && b < 70; }
bool Gold(int r, int g, int b) { return r > 170 && g > 130 && b < 90 && r >= g; }
bool White(int r, int g, int b) { return r > 215 && g > 215 && b > 215; }
bool Lilac(int r, int g, int b) { return r > 120 && b > 140 && g + 20 < b; }

bool Playfield(const Shot& s) {
  return s.Count(0, 16, 256, 48, Gold) > 150 && s.Count(768, 16, 1024, 48, Gold) > 150;
}
bool TitleScreen(const Shot& s) {
  return !Playfield(s) && s.Count(300, 160, 724, 392, Yellow) > 400;
}
bool LastScoreLine(const Shot& s) { return s.Count(300, 440, 724, 456, DimYellow) > 40; }
bool IntroLogo(const Shot& s) { return s.Count(312, 264, 712, 504, Lilac) > 20000; }
bool GameOverText(const Shot& s) {
  return Playfield(s) && s.Count(400, 376, 624, 392, Yellow) > 150;
}
bool NameEntryPrompt(const Shot& s) {
  return TitleScreen(s) && s.Count(200, 524, 824, 540, White) > 300;
}
int32_t PausedInk(const Shot& s) { return s.Count(456, 376, 568, 392, White); }

std::string DefaultScores() {
  std::string s;
  for (int i = 0; i < 10; ++i) s += std::to_string(1000000 - 100000 * i) + "\r\nZELMARK\r\n";
  return s;
}
const std::string kConfigDefault("\0\0\0\1\0\0\0\0", 8);

// From the intro to the title screen: Space skips once the pictures have loaded.
void SkipIntro(XSession& x) {
  x.WaitFor("the intro shows the large logo", IntroLogo, 20);
  for (int attempt = 0; attempt < 5; ++attempt) {
    x.Tap("space");
    for (int i = 0; i < 10; ++i) {
      const Shot s = x.Screenshot();
      if (TitleScreen(s)) return;
      x.Sleep(100);
    }
  }
  x.WaitFor("the title screen after skipping the intro", TitleScreen, 5);
}

void QuitFromTitle(XSession& x) {
  x.WaitFor("the title screen before quitting", TitleScreen);
  x.Tap("Escape");
  const int status = x.WaitForExit(10);
  ASSERT_EQ(status, 0) << x.Step("Escape on the title screen quits with status 0");
}

// The cannon's centre: the middle of the bright pixels on its row.
int32_t CannonX(const Shot& s) {
  int64_t sum = 0, n = 0;
  for (int32_t x = 0; x < 1024; ++x) {
    for (int32_t y = 714; y < 728; y += 3) {
      const uint32_t p = s.Canvas(x, y);
      if (White(int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)) ||
          ((p >> 16 & 255) > 150 && (p >> 8 & 255) > 150 && (p & 255) > 150)) {
        sum += x;
        ++n;
      }
    }
  }
  return n > 20 ? int32_t(sum / n) : -1;
}

TEST(Player, FirstRunWithNoFiles) {
  XSession x("first run");
  x.StartGame();
  x.Screenshot("intro.png");
  SkipIntro(x);
  const Shot title = x.Screenshot("first_title.png");
  EXPECT_TRUE(LastScoreLine(title)) << x.Step("\"LAST SCORE - 0\" is shown");
  QuitFromTitle(x);
  EXPECT_EQ(x.Stderr(), "");
  EXPECT_EQ(x.ReadFile("scores"), DefaultScores()) << x.Step("scores holds the default table");
  EXPECT_EQ(x.ReadFile("config"), kConfigDefault) << x.Step("config is music on, joypad off");
}

TEST(Player, AWholeGame) {
  XSession x("a whole game");
  std::string low;
  for (int i = 0; i < 10; ++i)
    low += std::to_string(10 - i) + "\r\nLOW" + std::to_string(i) + "\r\n";
  x.WriteFile("scores", low);
  x.StartGame();
  SkipIntro(x);
  x.Screenshot("title.png");

  x.Tap("space");
  x.WaitFor("Space starts a game", Playfield);
  x.Sleep(300);
  const int32_t before = PausedInk(x.Screenshot());
  x.Tap("p");
  const Shot paused = x.WaitFor("P pauses: \"PAUSED\" is shown",
                                [&](const Shot& s) { return PausedInk(s) > before + 100; });
  x.Screenshot("paused.png");
  x.Sleep(400);
  const Shot pausedLater = x.Screenshot();
  EXPECT_EQ(paused.pixels, pausedLater.pixels) << x.Step("nothing moves while paused");
  x.Tap("space");
  x.WaitFor("Space resumes", [&](const Shot& s) { return PausedInk(s) < before + 60; });

  // The cannon moves with the arrows and with Z and X.
  const int32_t start = CannonX(x.Screenshot());
  ASSERT_GT(start, 0) << x.Step("the cannon is on screen");
  x.Tap("Right", 400);
  const int32_t right = CannonX(x.Screenshot());
  EXPECT_GT(right, start + 60) << x.Step("Right arrow moves the cannon right");
  x.Tap("z", 400);
  const int32_t left = CannonX(x.Screenshot());
  EXPECT_LT(left, right - 60) << x.Step("Z moves the cannon left");
  x.Tap("x", 200);
  EXPECT_GT(CannonX(x.Screenshot()), left + 30) << x.Step("X moves the cannon right");
  x.Tap("Left", 200);

  // Fire at the formation as it marches by until the score rises.
  const Shot noScore = x.Screenshot();
  auto scored = [&](const Shot& s) {
    if (!Playfield(s)) return false;
    for (int32_t y = 16; y < 48; ++y)
      for (int32_t cx = 0; cx < 256; ++cx)
        if (s.Canvas(cx, y) != noScore.Canvas(cx, y)) return true;
    return false;
  };
  x.KeyDown("space");
  bool hit = false;
  for (int round = 0; round < 12 && !hit; ++round) {
    x.Tap(round % 4 < 2 ? "Left" : "Right", 150);
    x.Sleep(700);
    hit = scored(x.Screenshot());
  }
  x.KeyUp("space");
  ASSERT_TRUE(hit) << x.Step("firing kills aliens and the score rises");
  x.Screenshot("playfield.png");

  x.Tap("Escape");
  x.WaitFor("Escape ends the game: \"GAME OVER\"", GameOverText, 5);
  x.Screenshot("game_over.png");
  x.WaitFor("the countdown leads to the name entry", NameEntryPrompt, 10);
  x.Screenshot("name_entry.png");
  x.Type("ab-c!");
  x.Sleep(300);
  x.Tap("Return");
  x.WaitFor("Return ends the name entry", LastScoreLine, 5);
  x.Screenshot("title_after_game.png");
  QuitFromTitle(x);

  // The new row stands where the table's rule puts it, with the others moved down.
  const std::string saved = x.ReadFile("scores");
  const size_t at = saved.find("\r\nAB-C\r\n");
  ASSERT_NE(at, std::string::npos) << x.Step("\"AB-C\" is in the table: " + saved);
  const size_t lineStart = saved.rfind("\r\n", at - 1);
  const int score = std::stoi(saved.substr(lineStart == std::string::npos ? 0 : lineStart + 2));
  std::string expected;
  bool placed = false;
  int rows = 0;
  for (int i = 0; i < 10 && rows < 10; ++i) {
    if (!placed && score > 10 - i) {
      expected += std::to_string(score) + "\r\nAB-C\r\n";
      placed = true;
      if (++rows == 10) break;
    }
    expected += std::to_string(10 - i) + "\r\nLOW" + std::to_string(i) + "\r\n";
    ++rows;
  }
  EXPECT_EQ(saved, expected) << x.Step("scores holds the new row in the right place");
  EXPECT_EQ(x.Stderr(), "");
}

TEST(Player, SettingsComeBackAsTheyWere) {
  {
    XSession x("settings kept");
    x.WriteFile("config", std::string("\0\0\0\5\0\0\0\0", 8));
    x.StartGame();
    SkipIntro(x);
    QuitFromTitle(x);
    EXPECT_EQ(x.ReadFile("config"), std::string("\0\0\0\5\0\0\0\0", 8))
        << x.Step("a config of 5 comes back unchanged without M");
  }
  {
    XSession x("music toggled twice");
    x.WriteFile("config", std::string("\0\0\0\5\0\0\0\0", 8));
    x.StartGame();
    SkipIntro(x);
    x.Tap("m");
    x.Sleep(150);
    x.Tap("m");
    x.Sleep(150);
    QuitFromTitle(x);
    EXPECT_EQ(x.ReadFile("config"), kConfigDefault) << x.Step("M pressed twice gives 1");
  }
  {
    XSession x("joypad asked for without one");
    x.WriteFile("config", std::string("\0\0\0\1\0\0\0\1", 8));
    x.StartGame();
    SkipIntro(x);
    QuitFromTitle(x);
    EXPECT_EQ(x.ReadFile("config"), kConfigDefault) << x.Step("the joypad flag comes back 0");
  }
}

TEST(Player, DamagedFiles) {
  {
    XSession x("LF-only scores");
    std::string lf = DefaultScores();
    std::erase(lf, '\r');
    x.WriteFile("scores", lf);
    x.WriteFile("config", "");
    x.StartGame();
    SkipIntro(x);
    QuitFromTitle(x);
    EXPECT_EQ(x.ReadFile("scores"), DefaultScores()) << x.Step("LF-only reads as CRLF");
    EXPECT_EQ(x.ReadFile("config"), std::string(8, '\0'))
        << x.Step("an empty config starts with music and joypad off");
  }
  {
    XSession x("garbage scores");
    x.WriteFile("scores", "  42abc\nx y z\n$ff\n\x01\x02\n%101\nlower\n-7\n");
    x.StartGame();
    SkipIntro(x);
    QuitFromTitle(x);
    std::string expected = "42\r\nx y z\r\n255\r\n\x01\x02\r\n5\r\nlower\r\n-7\r\n\r\n";
    for (int i = 4; i < 10; ++i) expected += "0\r\n\r\n";
    EXPECT_EQ(x.ReadFile("scores"), expected) << x.Step("written back in the game's format");
  }
}

TEST(Player, ClosingTheWindowSavesAndKillingDoesNot) {
  for (const bool playing : {false, true}) {
    XSession x(playing ? "window closed while playing" : "window closed on the title");
    x.WriteFile("config", std::string("\0\0\0\0\0\0\0\0", 8));
    x.StartGame();
    SkipIntro(x);
    if (playing) {
      x.Tap("space");
      x.WaitFor("Space starts a game", Playfield);
    }
    x.Tap("alt+F4");
    EXPECT_EQ(x.WaitForExit(10), 0) << x.Step("closing the window quits with status 0");
    EXPECT_EQ(x.ReadFile("scores"), DefaultScores()) << x.Step("scores saved");
    EXPECT_EQ(x.ReadFile("config"), std::string(8, '\0')) << x.Step("config saved");
  }
  {
    XSession x("SIGTERM while playing");
    x.StartGame();
    SkipIntro(x);
    x.Tap("space");
    x.WaitFor("Space starts a game", Playfield);
    x.Signal(SIGTERM);
    EXPECT_EQ(x.WaitForExit(10), 0) << x.Step("SIGTERM quits with status 0");
    EXPECT_EQ(x.ReadFile("scores"), DefaultScores()) << x.Step("scores saved");
  }
  {
    XSession x("killed");
    const std::string scores = "5\r\nKEPT\r\n";
    x.WriteFile("scores", scores);
    x.WriteFile("config", std::string("\0\0\0\7\0\0\0\0", 8));
    x.StartGame();
    SkipIntro(x);
    x.Tap("m");
    x.Signal(SIGKILL);
    x.WaitForExit(10);
    EXPECT_EQ(x.ReadFile("scores"), scores) << x.Step("a killed run leaves scores as it was");
    EXPECT_EQ(x.ReadFile("config"), std::string("\0\0\0\7\0\0\0\0", 8))
        << x.Step("a killed run leaves config as it was");
  }
}

TEST(Player, NoSoundOutputAtAll) {
  XSession x("no sound output");
  x.StartGame("");  // no SDL_AUDIODRIVER, and this machine has no sound device
  SkipIntro(x);
  x.Tap("space");
  x.WaitFor("Space starts a game", Playfield);
  x.Tap("space");
  x.Sleep(500);
  x.Tap("Escape");
  x.WaitFor("\"GAME OVER\"", GameOverText, 5);
  QuitFromTitle(x);
  EXPECT_EQ(x.Stderr(), "") << x.Step("nothing on the standard error stream");
}

// No OpenGL driver to be found (an empty driver folder): the X server refuses the OpenGL
// context, and the game still draws, on its own choice and with OpenGL or SDL's software
// renderer asked for by name.
TEST(Player, NoOpenGlDriverAtAll) {
  for (const std::string asked : {"", "opengl", "software"}) {
    XSession x("no OpenGL driver, renderer asked for: \"" + asked + "\"");
    const std::string empty = x.folder() + "/no-drivers";
    std::filesystem::create_directory(empty);
    std::map<std::string, std::string> env{{"LIBGL_DRIVERS_PATH", empty}};
    if (!asked.empty()) env["SDL_RENDER_DRIVER"] = asked;
    x.StartGame("dummy", env);
    SkipIntro(x);
    x.Tap("space");
    x.WaitFor("Space starts a game", Playfield);
    x.Tap("Escape");
    x.WaitFor("\"GAME OVER\"", GameOverText, 5);
    QuitFromTitle(x);
  }
}

}  // namespace
}  // namespace e2e
