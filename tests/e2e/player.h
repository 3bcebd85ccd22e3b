// What a player sees of the game, read from screenshots, and the moves a player makes: shared
// by the scenarios of the Linux program and of the Windows one under wine.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "x_session.h"

namespace e2e {

inline bool Yellow(int r, int g, int b) { return r > 180 && g > 180 && b < 100; }
inline bool DimYellow(int r, int g, int b) {
  return r > 140 && r < 235 && g > 140 && g < 235 && b < 70;
}
inline bool Gold(int r, int g, int b) { return r > 170 && g > 130 && b < 90 && r >= g; }
inline bool White(int r, int g, int b) { return r > 215 && g > 215 && b > 215; }
inline bool Lilac(int r, int g, int b) { return r > 120 && b > 140 && g + 20 < b; }

inline bool Playfield(const Shot& s) {
  return s.Count(0, 16, 256, 48, Gold) > 150 && s.Count(768, 16, 1024, 48, Gold) > 150;
}
inline bool TitleScreen(const Shot& s) {
  return !Playfield(s) && s.Count(300, 160, 724, 392, Yellow) > 400;
}
inline bool LastScoreLine(const Shot& s) { return s.Count(300, 440, 724, 456, DimYellow) > 40; }
inline bool IntroLogo(const Shot& s) { return s.Count(312, 264, 712, 504, Lilac) > 20000; }
inline bool GameOverText(const Shot& s) {
  return Playfield(s) && s.Count(400, 376, 624, 392, Yellow) > 150;
}
inline bool NameEntryPrompt(const Shot& s) {
  return TitleScreen(s) && s.Count(200, 524, 824, 540, White) > 300;
}

// "PAUSED" is white on top of everything, on the band 376 to 391 around x 512. The aliens have
// white in them too and may march through that band, so the word counts as shown only on a
// frozen playfield (nothing moves while paused, not even the stars) with ink enough for it.
constexpr int32_t kPausedX0 = 456, kPausedX1 = 568, kPausedY0 = 376, kPausedY1 = 392;
inline int32_t PausedInk(const Shot& s) {
  return s.Count(kPausedX0, kPausedY0, kPausedX1, kPausedY1, White);
}
// How much of the paused frame's white in that band is still white in a later frame: the word
// gone leaves little, whatever the aliens or the stars bring.
inline double PausedInkLeft(const Shot& paused, const Shot& later) {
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
inline bool LightGrey(int r, int g, int b) { return r > 150 && g > 150 && b > 150; }

// The cannon's centre: the middle of the 64 columns on its rows (704 to 735) that hold the most
// light grey, so that a star or a shot passing by does not pull it aside. -1 while the cannon
// is hidden (respawning) or still see-through.
inline int32_t CannonX(const Shot& s) {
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
inline int32_t SpareLives(const Shot& s) {
  int32_t n = 0;
  while (n < 9 && s.Count(992 - 32 * n, 752, 1024 - 32 * n, 768, LightGrey) > 100) ++n;
  return n;
}

// The score in the bar has changed: its gold digits differ from an earlier frame's. Gold only,
// as stars glide through the gaps between the digits.
inline bool ScoreChanged(const Shot& earlier, const Shot& now) {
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

inline std::string DefaultScores() {
  std::string s;
  for (int i = 0; i < 10; ++i) s += std::to_string(1000000 - 100000 * i) + "\r\nZELMARK\r\n";
  return s;
}
inline const std::string kConfigDefault("\0\0\0\1\0\0\0\0", 8);

// From the intro to the title screen. A press made while the pictures still load is dropped,
// and the logo then fades out after 5 s: one more press then skips the rest, which still has
// seconds to run. No press is made after that, since one that came after the intro would start
// a game.
inline void SkipIntro(XSession& x) {
  x.WaitForWhileWorking("the intro shows the large logo", IntroLogo);
  x.Tap("space");
  bool again = false;
  x.WaitForWhileWorking("the title screen after the intro", [&](const Shot& s) {
    if (TitleScreen(s)) return true;
    if (!again && !IntroLogo(s)) {
      x.Tap("space");
      again = true;
    }
    return false;
  });
}

inline void QuitFromTitle(XSession& x) {
  x.WaitFor("the title screen before quitting", TitleScreen);
  x.Tap("Escape");
  const int status = x.WaitForExit(30);
  ASSERT_EQ(status, 0) << x.Step("Escape on the title screen quits with status 0");
}

// The formation's bombs may win a game before a scenario is done with it. The countdown then
// leads back to the title screen (a score of 0 enters no table), where Space starts another.
inline void StartAnotherGame(XSession& x) {
  x.WaitFor("the title screen after a lost game", TitleScreen);
  x.Tap("space");
  x.WaitFor("Space starts another game", Playfield);
}

// Waits for the cannon to be on screen and opaque: after a lost life it is hidden, and then
// see-through, for about 1.8 s. A lost game is followed by another.
inline Shot CannonShown(XSession& x) {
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
inline Held HoldKey(XSession& x, const std::string& key, int32_t direction, int32_t from,
                    int32_t lives, int32_t far, int32_t& at) {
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
inline std::string MoveTheCannon(XSession& x, const std::string& key, int32_t direction) {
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

#ifdef KRELLIX_WINDOWS_EXE
// The Windows build's krellix.exe under wine, in a folder whose name has letters outside ASCII.
inline Program WindowsProgram() {
  Program p;
  p.binary = KRELLIX_WINDOWS_EXE;
  p.name = "krellix.exe";
  p.launcher = {"wine"};
  p.env = {{"WINEPREFIX", KRELLIX_WINEPREFIX},
           {"WINEDEBUG", "-all"},
           {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
  p.folderName = "krellix-wine-Zo\xc3\xab's games-";
  return p;
}
#endif

// Two copies of the program at once in one folder, each making a new high score: the one that
// saves second keeps the row of the one that saved first. Each copy has a desktop of its own,
// or with `oneDesktop` both share one, each brought to the front to be played. The table is
// below zero, so that a game ended at once, scoring 0, enters it as row 0; equal scores keep
// the order in which they were saved.
inline void TwoCopiesKeepBothNames(const Program& program, bool oneDesktop) {
  XSession first("two copies, the first", {}, program);
  std::string low;
  for (int i = 0; i < 10; ++i)
    low += std::to_string(-1 - i) + "\r\nLOW" + std::to_string(i) + "\r\n";
  first.WriteFile("scores", low);
  Program same = program;
  same.sharedFolder = first.folder();
  if (oneDesktop) same.sharedDesktop = &first;
  XSession second("two copies, the second", {}, same);
  // Each has read the table once its title screen shows, before either is played.
  first.StartGame();
  SkipIntro(first);
  second.StartGame();
  SkipIntro(second);
  for (auto [x, name] : {std::pair{&first, "ann"}, std::pair{&second, "bob"}}) {
    x->FocusGame();
    x->Tap("space");
    x->WaitFor("Space starts a game", Playfield);
    x->Tap("Escape");
    x->WaitFor("Escape ends the game: \"GAME OVER\"", GameOverText);
    x->WaitFor("a score of 0 enters the table below zero", NameEntryPrompt, 30);
    x->Type(name);
    x->WaitForFrames(3);
    x->Tap("Return");
    x->WaitFor("Return ends the name entry", LastScoreLine);
  }
  const auto table = [&](const std::vector<std::string>& names) {
    std::string t;
    for (const std::string& name : names) t += "0\r\n" + name + "\r\n";
    for (size_t i = 0; i + names.size() < 10; ++i)
      t += std::to_string(-1 - int(i)) + "\r\nLOW" + std::to_string(i) + "\r\n";
    return t;
  };
  first.FocusGame();
  QuitFromTitle(first);
  EXPECT_EQ(first.ReadFile("scores"), table({"ANN"})) << first.Step("the first copy's row saved");
  second.FocusGame();
  QuitFromTitle(second);
  EXPECT_EQ(second.ReadFile("scores"), table({"ANN", "BOB"}))
      << second.Step("the second copy's save keeps the first one's row above its own");
  EXPECT_EQ(first.Stderr() + second.Stderr(), "");
}

}  // namespace e2e
