// The conformance cases of the whole program (cases.txt, runner "program"), played as a player
// meets it in Xvfb: the same source for the Linux program (krellix_e2e) and, under wine, for
// the Windows build's krellix.exe (krellix_wine_e2e). The browser's runner checks the same
// cases in headless Chromium (scripts/ports/web/e2e/conformance.mjs).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "conformance/table.h"
#include "player.h"
#include "x_session.h"

namespace e2e {
namespace {

Program TheProgram() {
#ifdef KRELLIX_WINDOWS_EXE
  return WindowsProgram();
#else
  return {};
#endif
}

// The ways the system ends a session, each tried in turn: on Linux the signals a terminal's
// hang-up, a Ctrl+\ and a logout send; on Windows a logoff.
std::vector<std::string> WaysTheSessionEnds() {
  if (conformance::kSystem == "windows") return {"logoff"};
  return {"SIGHUP", "SIGQUIT", "SIGTERM"};
}

void EndTheSession(XSession& x, const std::string& way) {
  if (way == "logoff") {
    x.RunBesideTheGame({"wineboot", "--end-session"});
    return;
  }
  x.Signal(way == "SIGHUP" ? SIGHUP : way == "SIGQUIT" ? SIGQUIT : SIGTERM);
}

// A table of one row, its line ends LF alone: the saved file has the game's CR LF, so a file
// that was written back is told from one left alone.
const std::string kOneRowTable = "5\nLOW\n";
std::string OneRowTableSaved() {
  std::string s = "5\r\nLOW\r\n";
  for (int i = 1; i < 10; ++i) s += "0\r\n\r\n";
  return s;
}

TEST(Conformance, held_key_across_focus) {
  CONFORMANCE_CASE("held_key_across_focus");
  XSession x("a key held through a change of focus", {}, TheProgram());
  x.StartGame();
  SkipIntro(x);
  x.Tap("space");
  x.WaitFor("Space starts a game", Playfield);
  std::string tries;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const Shot before = CannonShown(x);
    const int32_t from = CannonX(before), lives = SpareLives(before);
    const int32_t direction = from < 512 ? +1 : -1;
    const std::string key = direction > 0 ? "Right" : "Left";
    // Pressed while another program has the keyboard, and held as the game gets it back.
    x.FocusElsewhere();
    x.KeyDown(key);
    x.FocusGame();
    // The game has read its keys three times over since the return, the key still held.
    for (int i = 0; i < 3; ++i) x.Settle();
    const Shot held = x.Screenshot();
    x.KeyUp(key);
    if (CannonX(held) < 0 || SpareLives(held) != lives) {
      tries += " lost at " + std::to_string(from) + ";";  // a bomb: the try proves nothing
      continue;
    }
    EXPECT_LT(std::abs(CannonX(held) - from), 8)
        << x.Step(key + " held through the return moved the cannon from " + std::to_string(from) +
                  " to " + std::to_string(CannonX(held)));
    EXPECT_EQ(MoveTheCannon(x, key, direction), "")
        << x.Step(key + " released and pressed again moves the cannon");
    return;
  }
  FAIL() << x.Step("no try came through:" + tries);
}

TEST(Conformance, session_end_saves) {
  CONFORMANCE_CASE("session_end_saves");
  for (const std::string& way : WaysTheSessionEnds()) {
    XSession x(way + " on the title after M", {}, TheProgram());
    x.WriteFile("scores", kOneRowTable);
    x.WriteFile("config", std::string("\0\0\0\1\0\0\0\0", 8));
    x.StartGame();
    SkipIntro(x);
    x.Tap("m");
    x.Settle();
    EndTheSession(x, way);
    EXPECT_EQ(x.WaitForExit(60), 0) << x.Step("the program ends with status 0");
    EXPECT_EQ(x.Stderr(), "") << x.Step("nothing is said");
    EXPECT_EQ(x.ReadFile("scores"), OneRowTableSaved()) << x.Step("scores saved");
    EXPECT_EQ(x.ReadFile("config"), std::string(8, '\0')) << x.Step("config saved, music off");
  }
}

TEST(Conformance, session_end_in_intro) {
  CONFORMANCE_CASE("session_end_in_intro");
  for (const std::string& way : WaysTheSessionEnds()) {
    XSession x(way + " during the intro", {}, TheProgram());
    x.WriteFile("scores", kOneRowTable);
    x.StartGame();
    x.WaitForWhileWorking("the intro shows the large logo", IntroLogo);
    EndTheSession(x, way);
    EXPECT_EQ(x.WaitForExit(60), 0) << x.Step("the program ends with status 0");
    EXPECT_EQ(x.Stderr(), "") << x.Step("nothing is said");
    EXPECT_EQ(x.ReadFile("scores"), OneRowTableSaved()) << x.Step("scores written back");
    EXPECT_EQ(x.ReadFile("config"), kConfigDefault) << x.Step("config written");
  }
}

TEST(Conformance, change_kept_at_once) { CONFORMANCE_CASE("change_kept_at_once"); }

}  // namespace
}  // namespace e2e
