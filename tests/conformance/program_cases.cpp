// The conformance cases of the whole program (cases.txt, runner "program"), played as a player
// meets it in Xvfb (krellix_e2e).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "conformance/table.h"
#include "player.h"
#include "x_session.h"

namespace e2e {
namespace {

Program TheProgram() { return {}; }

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

}  // namespace
}  // namespace e2e
