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

// "PAUSED" is white on top of everything, on the band 376 to 391 around x 512. The aliens have
// white in them too and may march through that band, so the word counts as shown only on a
// frozen playfield (nothing moves while paused, not even the stars) with ink enough for it.
constexpr int32_t kPausedX0 = 456, kPausedX1 = 568, kPausedY0 = 376, kPausedY1 = 392;
int32_t PausedInk(const Shot& s) {
  return s.Count(kPausedX0, kPausedY0, kPausedX1, kPausedY1, White);
}
// How much of the paused frame's white in that band is still white in a later frame: the word
// gone leaves little, whatever the aliens or the stars bring.
double PausedInkLeft(const Shot& paused, const Shot& later) {
  int32_t ink = 0, left = 0;
  for (int32_t y = kPausedY0; y < kPausedY1; ++y) {
    for (int32_t cx = kPausedX0; cx < kPausedX1; ++cx) {
      const uint32_t p = paused.Canvas(cx, y), q = later.Canvas(cx, y);
      if (!White(int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255))) continue;
      ++ink;
      if (White(int(q >> 16 & 255), int(q >> 8 & 255), int(q & 255))) ++left;
    }
  }
  return ink == 0 ? 0.0 : double(left) / ink;
}

// The cannon and the spare-life icons are light grey and white; drawn see-through (the shield
// after a loss) they are darker than this.
bool LightGrey(int r, int g, int b) { return r > 150 && g > 150 && b > 150; }

// The cannon's centre: the middle of the 64 columns on its rows (704 to 735) that hold the most
// light grey, so that a star or a shot passing by does not pull it aside. -1 while the cannon
// is hidden (respawning) or still see-through.
int32_t CannonX(const Shot& s) {
  std::array<int32_t, 1024> column{};
  for (int32_t x = 0; x < 1024; ++x)
    for (int32_t y = 704; y < 736; ++y) {
      const uint32_t p = s.Canvas(x, y);
      if (LightGrey(int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255))) ++column[size_t(x)];
    }
  int32_t best = 0, bestAt = 0, window = 0;
  for (int32_t x = 0; x < 1024; ++x) {
    window += column[size_t(x)] - (x >= 64 ? column[size_t(x - 64)] : 0);
    if (window > best) best = window, bestAt = x - 63;
  }
  if (best < 400) return -1;
  int64_t sum = 0;
  for (int32_t x = std::max(bestAt, 0); x < bestAt + 64; ++x) sum += int64_t(x) * column[size_t(x)];
  return int32_t(sum / best);
}

// The spare-life icons, leftwards from the right edge of the bottom line.
int32_t SpareLives(const Shot& s) {
  int32_t n = 0;
  while (n < 9 && s.Count(992 - 32 * n, 752, 1024 - 32 * n, 768, LightGrey) > 100) ++n;
  return n;
}

// The score in the bar has changed: its gold digits differ from an earlier frame's. Gold only,
// as stars glide through the gaps between the digits.
bool ScoreChanged(const Shot& earlier, const Shot& now) {
  int32_t changed = 0;
  for (int32_t y = 16; y < 48; ++y)
    for (int32_t cx = 0; cx < 256; ++cx) {
      const uint32_t p = earlier.Canvas(cx, y), q = now.Canvas(cx, y);
      if (Gold(int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)) !=
          Gold(int(q >> 16 & 255), int(q >> 8 & 255), int(q & 255)))
        ++changed;
    }
  return changed > 40;
}

std::string DefaultScores() {
  std::string s;
  for (int i = 0; i < 10; ++i) s += std::to_string(1000000 - 100000 * i) + "\r\nZELMARK\r\n";
  return s;
}
const std::string kConfigDefault("\0\0\0\1\0\0\0\0", 8);

// From the intro to the title screen. A press made while the pictures still load is dropped,
// and the logo then fades out after 5 s: one more press then skips the rest, which still has
// seconds to run. No press is made after that, since one that came after the intro would start
// a game.
void SkipIntro(XSession& x) {
  x.WaitFor("the intro shows the large logo", IntroLogo, 60);
  x.Tap("space");
  bool again = false;
  x.WaitFor(
      "the title screen after the intro",
      [&](const Shot& s) {
        if (TitleScreen(s)) return true;
        if (!again && !IntroLogo(s)) {
          x.Tap("space");
          again = true;
        }
        return false;
      },
      60);
}

void QuitFromTitle(XSession& x) {
  x.WaitFor("the title screen before quitting", TitleScreen);
  x.Tap("Escape");
  const int status = x.WaitForExit(30);
  ASSERT_EQ(status, 0) << x.Step("Escape on the title screen quits with status 0");
}

// The formation's bombs may win a game before a scenario is done with it. The countdown then
// leads back to the title screen (a score of 0 enters no table), where Space starts another.
void StartAnotherGame(XSession& x) {
  x.WaitFor("the title screen after a lost game", TitleScreen);
  x.Tap("space");
  x.WaitFor("Space starts another game", Playfield);
}

// Waits for the cannon to be on screen and opaque: after a lost life it is hidden, and then
// see-through, for about 1.8 s. A lost game is followed by another.
Shot CannonShown(XSession& x) {
  for (;;) {
    const Shot s = x.WaitFor("the cannon is on screen",
                             [](const Shot& t) { return CannonX(t) > 0 || GameOverText(t); });
    if (!GameOverText(s)) return s;
    StartAnotherGame(x);
  }
}

enum class Held { kThere, kLost, kStill, kWrongWay };

// Holds `key` until the cannon, seen at `from`, has gone `far` px the way `direction` says; or
// until it is lost (hidden, or a spare life gone), or it went that far the other way, or 10 s
// passed without either. Holding until it shows, rather than for a set time, keeps a slow game
// on a loaded machine from moving too little. `at` is where the cannon was seen last.
Held HoldKey(XSession& x, const std::string& key, int32_t direction, int32_t from, int32_t lives,
             int32_t far, int32_t& at) {
  Held held = Held::kStill;
  at = from;
  x.KeyDown(key);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (held == Held::kStill && std::chrono::steady_clock::now() < deadline) {
    const Shot s = x.Screenshot();
    at = CannonX(s);
    if (at < 0 || SpareLives(s) != lives)
      held = Held::kLost;
    else if ((at - from) * direction >= far)
      held = Held::kThere;
    else if ((at - from) * direction <= -far)
      held = Held::kWrongWay;
  }
  x.KeyUp(key);
  return held;
}

// Holds `key` until the cannon has gone 40 px the way `direction` says; returns what went wrong,
// or nothing. A bomb may destroy the cannon on the way: a lost life puts it back at the centre,
// hidden and then see-through, so such a try proves nothing and is made again once the cannon
// is back. A cannon near an edge, where it stops at 32 or 992, is first brought back towards
// the middle.
std::string MoveTheCannon(XSession& x, const std::string& key, int32_t direction) {
  std::string tries;
  for (int attempt = 0; attempt < 12; ++attempt) {
    const Shot before = CannonShown(x);
    const int32_t from = CannonX(before), lives = SpareLives(before);
    int32_t at = from;
    // Only a cannon without room on the side it is to move is first brought back towards the
    // middle: every extra hold is one more chance for a bomb to end the try.
    if (direction < 0 ? from < 256 : from > 768) {
      const bool right = from < 512;
      const Held back = HoldKey(x, right ? "Right" : "Left", right ? +1 : -1, from, lives,
                                std::abs(512 - from) - 64, at);
      if (back == Held::kStill || back == Held::kWrongWay)
        return "the cannon at " + std::to_string(from) + " did not come back towards the middle;" +
               tries + " " + x.State();
      if (back == Held::kLost) tries += " lost at " + std::to_string(from) + " coming back;";
      continue;
    }
    const Held held = HoldKey(x, key, direction, from, lives, 40, at);
    if (held == Held::kThere) return "";
    if (held == Held::kLost) {
      tries += " lost at " + std::to_string(from) + ";";
      continue;
    }
    return (held == Held::kStill ? "held 10 s, the cannon went from "
                                 : "the cannon went the wrong way, from ") +
           std::to_string(from) + " to " + std::to_string(at) + ";" + tries + " " + x.State();
  }
  return "no try came through:" + tries + " " + x.State();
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
  x.Sleep(400);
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
    x.Sleep(300);
  }
  if (hit) x.Tap("Escape");
  x.KeyUp("space");
  ASSERT_TRUE(hit) << x.Step("firing kills aliens and the score rises: " + x.State());
  x.WaitFor("Escape ends the game: \"GAME OVER\"", GameOverText);
  x.Screenshot("game_over.png");
  x.WaitFor("the countdown leads to the name entry", NameEntryPrompt);
  x.Screenshot("name_entry.png");
  x.Type("ab-c!");
  x.Sleep(300);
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
    x.Sleep(300);
    x.FocusGame();
    x.Sleep(300);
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
  x.Sleep(500);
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
// colours, takes keys, quits and saves.
TEST_P(Screens, TheWholePictureInItsColoursThenKeysAndSaving) {
  const ScreenCase& c = GetParam();
  XSession x(c.name, c.screen);
  x.StartGame();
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
                      ScreenCase{"wayland_weston_1280x800", {1280, 800, 24, Desktop::kWeston}}),
    [](const ::testing::TestParamInfo<ScreenCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
