// The real program as a player meets it: scenarios on a 1920 x 1080 virtual desktop, and the
// same game on every kind of screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "player.h"
#include "x_session.h"

namespace e2e {
namespace {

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
  // A table from 9 down to 0, so that any kill enters it: a kill scores the wave times the
  // lives left, which is 1 when the cannon has lost two lives before its first hit.
  std::string low;
  for (int i = 0; i < 10; ++i)
    low += std::to_string(9 - i) + "\r\nLOW" + std::to_string(i) + "\r\n";
  x.WriteFile("scores", low);
  x.StartGame();
  SkipIntro(x);
  x.Screenshot("title.png");

  // The pause first, while the formation is still marching in from a side.
  x.Tap("space");
  x.WaitFor("Space starts a game", Playfield);
  x.Tap("p");
  Shot previous;
  const Shot paused =
      x.WaitFor("P pauses: the playfield stops and \"PAUSED\" is shown", [&](const Shot& s) {
        const bool still = s.pixels == previous.pixels;
        previous = s;
        return still && PausedInk(s) > 180;
      });
  x.Screenshot("paused.png");
  // Stars glide on every tick: frames gone by without a change show the game stands still.
  x.WaitForFrames(10);
  EXPECT_EQ(paused.pixels, x.Screenshot().pixels) << x.Step("nothing moves while paused");
  x.Tap("space");
  x.WaitFor("Space resumes: the playfield moves and \"PAUSED\" is gone", [&](const Shot& s) {
    return s.pixels != paused.pixels && PausedInkLeft(paused, s) < 0.5;
  });

  // The cannon moves with the arrows and with Z and X.
  EXPECT_EQ(MoveTheCannon(x, "Right", +1), "") << x.Step("Right arrow moves the cannon right");
  EXPECT_EQ(MoveTheCannon(x, "z", -1), "") << x.Step("Z moves the cannon left");
  EXPECT_EQ(MoveTheCannon(x, "x", +1), "") << x.Step("X moves the cannon right");
  EXPECT_EQ(MoveTheCannon(x, "Left", -1), "") << x.Step("Left arrow moves the cannon left");

  // Fire from around the middle, which the formation crosses on every sweep, until the score
  // rises; then end the game at once, while lives are left. A life lost meanwhile brings the
  // cannon back to the middle anyway, and a game lost is followed by another.
  const Shot noScore = CannonShown(x);
  x.KeyDown("space");
  bool hit = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (int round = 0; !hit && std::chrono::steady_clock::now() < deadline; ++round) {
    const Shot s = x.Screenshot("playfield.png");
    hit = ScoreChanged(noScore, s);
    if (hit) break;
    if (GameOverText(s)) {
      x.KeyUp("space");
      StartAnotherGame(x);
      x.KeyDown("space");
      continue;
    }
    const int32_t at = CannonX(s);
    const bool right = at > 0 && at < 432 ? true : at > 592 ? false : round % 4 < 2;
    x.Tap(right ? "Right" : "Left", 100);
    x.WaitForFrames(20);
  }
  if (hit) x.Tap("Escape");
  x.KeyUp("space");
  ASSERT_TRUE(hit) << x.Step("firing kills aliens and the score rises: " + x.State());
  x.WaitFor("Escape ends the game: \"GAME OVER\"", GameOverText);
  x.Screenshot("game_over.png");
  x.WaitFor("the countdown leads to the name entry", NameEntryPrompt);
  x.Screenshot("name_entry.png");
  x.Type("ab-c!");
  x.WaitForFrames(3);
  x.Tap("Return");
  x.WaitFor("Return ends the name entry", LastScoreLine);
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
    if (!placed && score > 9 - i) {
      expected += std::to_string(score) + "\r\nAB-C\r\n";
      placed = true;
      if (++rows == 10) break;
    }
    expected += std::to_string(9 - i) + "\r\nLOW" + std::to_string(i) + "\r\n";
    ++rows;
  }
  EXPECT_EQ(saved, expected) << x.Step("scores holds the new row in the right place");
  EXPECT_EQ(x.Stderr(), "");
}

TEST(Player, TwoCopiesAtOnceKeepBothNames) { TwoCopiesKeepBothNames({}, false); }

// Paused, the player turns to another program and comes back: the first P resumes the game,
// as does the first Space after a second visit.
TEST(Player, AwayAndBackWhilePaused) {
  XSession x("away and back while paused");
  x.StartGame();
  SkipIntro(x);
  x.Tap("space");
  x.WaitFor("Space starts a game", Playfield);
  for (const char* resume : {"p", "space"}) {
    x.Tap("p");
    Shot previous;
    const Shot paused = x.WaitFor("P pauses", [&](const Shot& s) {
      const bool still = s.pixels == previous.pixels;
      previous = s;
      return still && PausedInk(s) > 180;
    });
    x.FocusElsewhere();
    x.WaitForFrames(3);
    x.FocusGame();
    x.WaitForFrames(3);
    EXPECT_GT(PausedInk(x.Screenshot()), 180) << x.Step("still paused after the return");
    x.Tap(resume);
    x.WaitFor(
        std::string("the first ") + resume + " after the return resumes the game",
        [&](const Shot& s) { return s.pixels != paused.pixels && PausedInkLeft(paused, s) < 0.5; });
  }
  x.Tap("Escape");
  x.WaitFor("Escape ends the game", GameOverText);
  QuitFromTitle(x);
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
    // Each press is read before the next is sent: two presses read in one tick count once.
    x.Tap("m");
    x.Settle();
    x.Tap("m");
    x.Settle();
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

// Starts the game and waits for the title screen, or for a game started from it.
void StartOnTheTitleOrInAGame(XSession& x, bool playing) {
  x.StartGame();
  SkipIntro(x);
  if (playing) {
    x.Tap("space");
    x.WaitFor("Space starts a game", Playfield);
  }
}

TEST(Player, ClosingTheWindowSavesAndKillingDoesNot) {
  for (const bool playing : {false, true}) {
    XSession x(playing ? "window closed while playing" : "window closed on the title");
    x.WriteFile("config", std::string("\0\0\0\0\0\0\0\0", 8));
    StartOnTheTitleOrInAGame(x, playing);
    x.Tap("alt+F4");
    EXPECT_EQ(x.WaitForExit(30), 0) << x.Step("closing the window quits with status 0");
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
    EXPECT_EQ(x.WaitForExit(30), 0) << x.Step("SIGTERM quits with status 0");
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
    x.WaitForExit(30);
    EXPECT_EQ(x.ReadFile("scores"), scores) << x.Step("a killed run leaves scores as it was");
    EXPECT_EQ(x.ReadFile("config"), std::string("\0\0\0\7\0\0\0\0", 8))
        << x.Step("a killed run leaves config as it was");
  }
}

// The session ends from outside: the desktop goes away (the X server killed) or the terminal
// is closed (SIGHUP), on the title after the music was switched off, and in the middle of a
// game. Both files are saved as at a quit, the game in progress without its score, and the
// program ends with status 0.
TEST(Player, ALostDesktopOrAHangUpSavesAsAQuitDoes) {
  const std::string low = "5\r\nLOW\r\n";
  std::string lowTable = low;
  for (int i = 1; i < 10; ++i) lowTable += "0\r\n\r\n";
  for (const bool hangUp : {false, true}) {
    for (const bool playing : {false, true}) {
      XSession x(std::string(hangUp ? "SIGHUP" : "desktop lost") +
                 (playing ? " while playing" : " on the title"));
      x.WriteFile("scores", low);
      x.WriteFile("config", std::string("\0\0\0\1\0\0\0\0", 8));
      StartOnTheTitleOrInAGame(x, playing);
      if (!playing) {
        x.Tap("m");
        x.Settle();
      }
      if (hangUp)
        x.Signal(SIGHUP);
      else
        x.KillDesktop();
      EXPECT_EQ(x.WaitForExit(30), 0) << x.Step("the game ends with status 0");
      EXPECT_EQ(x.Stderr(), "") << x.Step("nothing is said");
      EXPECT_EQ(x.ReadFile("scores"), lowTable) << x.Step("scores saved, without the game");
      EXPECT_EQ(x.ReadFile("config"),
                std::string(playing ? "\0\0\0\1" : "\0\0\0\0", 4) + std::string(4, '\0'))
          << x.Step("config saved");
    }
  }
}

TEST(Player, NoSoundOutputAtAll) {
  XSession x("no sound output");
  x.StartGame("");  // no SDL_AUDIODRIVER, and this machine has no sound device
  SkipIntro(x);
  x.Tap("space");
  x.WaitFor("Space starts a game", Playfield);
  x.Tap("space");
  x.Settle();
  x.Tap("Escape");
  x.WaitFor("\"GAME OVER\"", GameOverText);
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
    // OpenGL refused, the CPU canvas stands in for it; SDL's software renderer asked for by
    // name draws itself.
    x.ExpectPaths(asked == "software" ? "software renderer" : "cpu shared-memory");
    x.StartGame("dummy", env);
    SkipIntro(x);
    x.Tap("space");
    x.WaitFor("Space starts a game", Playfield);
    x.Tap("Escape");
    x.WaitFor("\"GAME OVER\"", GameOverText);
    QuitFromTitle(x);
  }
}

// The title screen's known pixels: the table in yellow, the credits in cyan, the small logo in
// lilac, the logotype's chrome in white. Channels swapped or misread by depth show here.
bool Cyan(int r, int g, int b) { return r < 100 && g > 180 && b > 180; }
std::string TitleColours(const Shot& s) {
  struct Patch {
    const char* what;
    int32_t x0, y0, x1, y1;
    bool (*colour)(int, int, int);
    int32_t least;
  };
  std::string wrong;
  for (const Patch& p : {Patch{"the table in yellow", 300, 160, 724, 392, Yellow, 400},
                         {"the credits in cyan", 16, 688, 400, 744, Cyan, 400},
                         {"the small logo in lilac", 880, 667, 1008, 752, Lilac, 2000},
                         {"the logotype in white", 269, 27, 755, 101, White, 1000}}) {
    const int32_t n = s.Count(p.x0, p.y0, p.x1, p.y1, p.colour);
    if (n < p.least)
      wrong += std::string(" ") + p.what + ": " + std::to_string(n) + " of at least " +
               std::to_string(p.least) + ";";
  }
  return wrong;
}

// The whole picture in the letterbox: every pixel around it black, and the picture's own
// (the background photograph) reaching each of its edges.
std::string Letterboxed(const Shot& s) {
  const int32_t x0 = s.offsetX(), y0 = s.offsetY();
  const int32_t x1 = s.width - x0, y1 = s.height - y0;
  int32_t lit = 0;
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x)
      if ((x < x0 || x >= x1 || y < y0 || y >= y1) && (s.At(x, y) & 0xFFFFFFu) != 0) ++lit;
  std::string wrong = lit == 0 ? "" : " " + std::to_string(lit) + " pixels lit around it;";
  auto notBlack = [](int r, int g, int b) { return r + g + b > 24; };
  struct Edge {
    const char* what;
    int32_t x0, y0, x1, y1;
  };
  for (const Edge& e : {Edge{"left", 0, 0, 2, 768},
                        {"right", 1022, 0, 1024, 768},
                        {"top", 0, 0, 1024, 2},
                        {"bottom", 0, 766, 1024, 768}}) {
    const int32_t n = s.Count(e.x0, e.y0, e.x1, e.y1, notBlack);
    if (n < 200)
      wrong += std::string(" the ") + e.what + " edge is dark: " + std::to_string(n) + ";";
  }
  return wrong;
}

struct ScreenCase {
  const char* name;
  Screen screen;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class Screens : public ::testing::TestWithParam<ScreenCase> {};

// On every kind of screen the game starts, fills the screen with the whole picture, in its
// colours, takes keys, quits and saves. Where the X server shares no memory, the game says it
// was refused and shows its picture through SDL's window surface (StartGame checks the path).
TEST_P(Screens, TheWholePictureInItsColoursThenKeysAndSaving) {
  const ScreenCase& c = GetParam();
  XSession x(c.name, c.screen);
  x.StartGame();
  if (!c.screen.sharedMemory) {
    EXPECT_EQ(x.Reported("refused"), "shared memory: the X server shares no memory")
        << x.Step("the shared-memory window is refused, and says why");
  }
  SkipIntro(x);
  const Shot title = x.WaitFor("the title screen", TitleScreen);
  x.Screenshot(std::string("screen_") + c.name + ".png");
  EXPECT_EQ(title.width, c.screen.width) << x.Step("the screenshot is the whole screen");
  EXPECT_EQ(TitleColours(title), "") << x.Step("the title's known pixels");
  EXPECT_EQ(Letterboxed(title), "") << x.Step("the picture fills the screen, letterboxed");
  x.Tap("m");
  x.Settle();
  QuitFromTitle(x);
  EXPECT_EQ(x.ReadFile("config"), std::string(8, '\0')) << x.Step("M turned the music off");
  EXPECT_EQ(x.ReadFile("scores"), DefaultScores()) << x.Step("scores saved");
  EXPECT_EQ(x.Stderr(), "");
}

using Desktop = Screen::Desktop;
INSTANTIATE_TEST_SUITE_P(
    Kinds, Screens,
    ::testing::Values(ScreenCase{"no_window_manager_1920x1080", {1920, 1080, 24, Desktop::kNone}},
                      ScreenCase{"no_window_manager_640x480", {640, 480, 24, Desktop::kNone}},
                      ScreenCase{"deep_colour_1024x768x30", {1024, 768, 30, Desktop::kOpenbox}},
                      ScreenCase{"colour_16_bits_1280x1024", {1280, 1024, 16, Desktop::kOpenbox}},
                      ScreenCase{"no_shared_memory_1600x900",
                                 {1600, 900, 24, Desktop::kOpenbox, false}},
                      // The window takes a visual of depth 32 there, whose alpha the
                      // compositor blends by: the bars must stay black.
                      ScreenCase{"deep_colour_composited_1280x800x30",
                                 {1280, 800, 30, Desktop::kOpenbox, true, true}},
                      ScreenCase{"wayland_weston_1280x800", {1280, 800, 24, Desktop::kWeston}}),
    [](const ::testing::TestParamInfo<ScreenCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
