// Input the game cannot rely on: far more typed characters than it reads, a joypad that is not
// there, one pulled out in the middle of a game and put back, and a pad whose stick drifts and
// whose first raw button is not the one to fire with (SDL's virtual joystick). The platform's
// side of these is tested with the input layer; here, what the game makes of them,
// tick by tick through the frame loop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "presentation/font.h"
#include "presentation/graphics.h"
#include "shell/frame_loop.h"
#include "shell/high_scores.h"
#include "shell/modes.h"
#include "support/play_world.h"
#include "support/virtual_pad.h"

namespace {

// One frame of exactly one tick on the scripted clock.
void Tick(TestWorld& w) {
  RunFrameLogic(w.g);
  ASSERT_EQ(w.g.logicCount, 1);
  w.clock.Advance(4);
}

TEST(InputFaults, ThreeHundredCharactersTypedAheadKeepTheFirst256OnePerTick) {
  TestWorld w;
  ASSERT_TRUE(LoadAllImages(w.g));
  MeasureFont(w.g);
  DefaultHighScores(w.g);
  ASSERT_TRUE(EnterHighScore(w.g, 150000));
  w.g.gameMode = NameEntry;
  const std::string& name = w.g.hiNames[w.g.hiPos];
  int32_t fit = 0;  // how many W fit in the width limit
  while (GetFontWidth(w.g, std::string(fit + 1, 'W')) <= 256) fit += 1;
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, 40);

  // 40 w (the name stops at the width limit), 50 Backspaces (it empties), 162 characters
  // outside the name set, then ACE. as the 253rd to 256th; the 44 after them are lost.
  const std::string typed = std::string(40, 'w') + std::string(50, '\b') + std::string(162, '!') +
                            "ace." + std::string(44, 'z');
  ASSERT_EQ(typed.size(), 300u);
  w.Type(typed);
  for (int32_t tick = 1; tick <= 320; ++tick) {
    Tick(w);
    std::string expected;
    if (tick <= 40)
      expected.assign(std::min(tick, fit), 'W');
    else if (tick <= 90)
      expected.assign(std::max(0, fit - (tick - 40)), 'W');
    else if (tick > 252)
      expected = std::string("ACE.").substr(0, std::min(tick - 252, 4));
    ASSERT_EQ(name, expected) << "tick " << tick;
  }
  EXPECT_EQ(w.g.gameMode, NameEntry);
  w.Type("\r");
  Tick(w);
  EXPECT_EQ(w.g.gameMode, Title);
  EXPECT_EQ(name, "ACE.");
}

// A game in the joypad setting, with one alien far to the left so the wave goes on.
struct JoypadGame : PlayWorld {
  JoypadGame() {
    Formation({At(100, 100)});
    g.joypadEnable = 1;
  }
  // Ticks with the shots counted as they are fired.
  size_t Run(int32_t ticks) {
    size_t fired = 0;
    for (int32_t i = 0; i < ticks; ++i) {
      const size_t before = g.shotList.size();
      Tick(*this);
      if (g.shotList.size() > before) fired += g.shotList.size() - before;
    }
    return fired;
  }
};

TEST(InputFaults, WithoutAPadTheJoypadSettingNeitherMovesNorFiresNorFindsALateOne) {
  JoypadGame w;
  w.g.joypadCount = w.pf.input.JoyCount();
  ASSERT_EQ(w.g.joypadCount, 0);
  w.Press(39);  // the keys do not stand in for the pad
  w.Press(32);
  EXPECT_EQ(w.Run(20), 0u);
  EXPECT_EQ(w.g.player.x, 512);

  // A pad plugged in after start-up is not looked for.
  VirtualPad pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2);
  pad.Set(32767, 0);
  EXPECT_EQ(w.Run(20), 0u);
  EXPECT_EQ(w.g.player.x, 512);
}

TEST(InputFaults, APadPulledOutInPlayStopsTheCannonUntilItIsPutBack) {
  // A pad SDL knows the layout of, and one it reads by raw numbering.
  for (SDL_JoystickType kind : {SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_JOYSTICK_TYPE_UNKNOWN}) {
    SCOPED_TRACE(kind == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "known pad" : "unknown pad");
    JoypadGame w;
    VirtualPad pad(kind, 2);
    pad.Set(32767, 0);  // full right, the first button held
    w.g.joypadCount = w.pf.input.JoyCount();
    ASSERT_EQ(w.g.joypadCount, 1);
    EXPECT_EQ(w.Run(10), 1u);
    EXPECT_EQ(w.g.player.x, 532);

    pad.Unplug();
    EXPECT_EQ(w.Run(100), 0u) << "fired with no pad";
    EXPECT_EQ(w.g.player.x, 532);
    EXPECT_EQ(w.pf.input.JoyX(0), 0.0f);
    EXPECT_EQ(w.g.joypadEnable, 1);

    pad.Plug();
    pad.Set(-32768, 1);  // full left, the second button held
    EXPECT_EQ(w.Run(10), 1u) << "the trigger re-arms while the pad is out";
    EXPECT_EQ(w.g.player.x, 512);
  }
}

TEST(InputFaults, AKnownPadsDriftingStickKeepsTheCannonStillWhileItsDPadAndSouthButtonPlay) {
  JoypadGame w;
  // Raw button 0 is the west face button, 1 the south one; hat 0 is the D-pad.
  VirtualPad pad(SDL_JOYSTICK_TYPE_UNKNOWN, 7, 2, 4, 1);
  ASSERT_EQ(SDL_GameControllerAddMapping(
                pad.Mapping("a:b1,b:b2,x:b0,y:b3,leftx:a0,dpleft:h0.8,dpright:h0.2,").c_str()),
            1)
      << SDL_GetError();
  w.g.joypadCount = w.pf.input.JoyCount();
  ASSERT_EQ(w.g.joypadCount, 1);

  pad.Set(1300, 0);  // the stick a little off centre, the west button held
  EXPECT_EQ(w.Run(20), 0u) << "the west button fired";
  EXPECT_EQ(w.g.player.x, 512) << "the stick's drift moved the cannon";
  pad.Hat(0, SDL_HAT_RIGHT);
  EXPECT_EQ(w.Run(10), 0u);
  EXPECT_EQ(w.g.player.x, 532);
  pad.Hat(0, SDL_HAT_CENTERED);
  pad.Set(1300, 1);
  EXPECT_EQ(w.Run(10), 1u) << "the south button fires";
  EXPECT_EQ(w.g.player.x, 532);
}

}  // namespace
