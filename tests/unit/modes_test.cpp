// The mode logic: starting a game (with the wait while Space is held), the title's keys,
// pausing and resuming, Escape in each mode, the game-over countdown with its Space rule, and
// the way into and out of the name entry.
#include "shell/modes.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/high_scores.h"
#include "support/play_world.h"

namespace {

constexpr int32_t kSpace = 32, kEscape = 27, kM = 77, kJ = 74, kP = 80, kAlt = 164, kRight = 39;

// Calls to the keyboard counted; at the given call, `key` goes up (or the window closes).
struct PollCounter {
  int32_t polls = 0;
  void ReleaseAt(TestWorld& w, int32_t at, int32_t key, bool quit = false) {
    w.input.SetPoll([this, at, key, quit](platform::ScriptedInput& in) {
      if (++polls != at) return;
      if (quit)
        in.Feed({platform::InputEvent::kQuit, 0, false});
      else
        in.Feed({platform::InputEvent::kKeyUp, key, false});
    });
  }
};

TEST(Title, SpaceStartsAGameOnceItIsReleasedAndForgetsOtherPresses) {
  TestWorld w;
  w.g.player.score = 1234;
  w.g.wave = 9;
  w.g.gameOver = 5;
  w.Press(kSpace);
  w.Press(kM);  // hit before the same tick: discarded by the start
  PollCounter counter;
  counter.ReleaseAt(w, 100, kSpace);
  ModeLogic(w.g);
  EXPECT_GE(counter.polls, 100);  // it waited for the release
  EXPECT_EQ(w.g.gameMode, Playing);
  EXPECT_EQ(w.g.wave, 1);
  EXPECT_EQ(w.g.gameOver, 0);
  EXPECT_EQ(w.g.player.score, 0);
  EXPECT_EQ(w.g.player.lives, 3);
  EXPECT_EQ(w.g.alienList.size(), 48u);
  EXPECT_EQ(w.pf.input.KeyHit(kM), 0);
  EXPECT_EQ(w.g.musicOn, 1);
}

TEST(Title, AWindowClosedWhileSpaceIsHeldEndsTheWait) {
  TestWorld w;
  w.Press(kSpace);
  PollCounter counter;
  counter.ReleaseAt(w, 50, 0, true);
  ModeLogic(w.g);
  EXPECT_TRUE(w.pf.input.QuitRequested());
  EXPECT_EQ(counter.polls, 51);  // no more polling after the close
}

TEST(Title, AJoypadButtonStartsOnlyWhileTheJoypadIsOn) {
  for (int32_t button : {0, 1}) {
    for (int32_t enabled : {0, 1}) {
      TestWorld w;
      platform::JoyState joy;
      w.input.SetJoy(0, &joy);
      w.pf.input.JoyHit(0, 0);  // a sample with the buttons up
      joy.buttons = 1u << button;
      w.input.SetJoy(0, &joy);
      w.g.joypadEnable = enabled;
      ModeLogic(w.g);
      EXPECT_EQ(w.g.gameMode, enabled ? Playing : Title) << button << " " << enabled;
    }
  }
}

TEST(Title, EscapeQuitsMTogglesTheMusicAndJTheJoypadIfThereIsOne) {
  struct Case {
    const char* what;
    int32_t key;
    int32_t joypads;
    int32_t quit, music, joypad;
  };
  const Case cases[] = {
      {"Escape", kEscape, 0, 1, 1, 0},
      {"M", kM, 0, 0, 0, 0},
      {"J with a joypad", kJ, 1, 0, 1, 1},
      {"J without a joypad", kJ, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    TestWorld w;
    w.g.joypadCount = c.joypads;
    w.Press(c.key);
    ModeLogic(w.g);
    EXPECT_EQ(w.g.gameMode, Title) << c.what;
    EXPECT_EQ(w.g.quitRequested, c.quit) << c.what;
    EXPECT_EQ(w.g.musicOn, c.music) << c.what;
    EXPECT_EQ(w.g.joypadEnable, c.joypad) << c.what;
  }
  // Only one of them acts in a tick; the rest wait for the next.
  TestWorld w;
  w.Press(kEscape);
  w.Press(kM);
  ModeLogic(w.g);
  EXPECT_EQ(w.g.musicOn, 1);
  ModeLogic(w.g);
  EXPECT_EQ(w.g.musicOn, 0);
  w.Release(kM);
  w.Press(kM);
  ModeLogic(w.g);
  EXPECT_EQ(w.g.musicOn, 1);
}

TEST(Playing, PAndLeftAltPauseEscapePAndSpaceResume) {
  struct Case {
    const char* what;
    int32_t pauseKey;
    int32_t releaseAt;  // keyboard call at which P goes up (0: never held long)
    int32_t resumeKey;
  };
  const Case cases[] = {
      {"P held, resumed by Escape", kP, 40, kEscape},
      {"P held, resumed by P", kP, 40, kP},
      {"left Alt, resumed by Space", kAlt, 0, kSpace},
  };
  for (const Case& c : cases) {
    PlayWorld w;
    alien::CreateAll(w.g);
    w.Press(c.pauseKey);
    w.Press(kRight);  // held through the pause: forgotten by it
    PollCounter counter;
    if (c.releaseAt != 0) counter.ReleaseAt(w, c.releaseAt, kP);
    ModeLogic(w.g);
    EXPECT_EQ(w.g.gamePause, 1) << c.what;
    EXPECT_GE(counter.polls, c.releaseAt) << c.what;
    // Paused: nothing moves.
    const int32_t x = w.g.alienList.First()->x;
    const int32_t cannonX = w.g.player.x;
    EXPECT_EQ(cannonX, 514) << c.what;
    for (int t = 0; t < 10; ++t) ModeLogic(w.g);
    EXPECT_EQ(w.g.alienList.First()->x, x) << c.what;
    EXPECT_EQ(w.g.gamePause, 1) << c.what;
    w.clock.Set(77777);
    w.Press(c.resumeKey);
    ModeLogic(w.g);
    EXPECT_EQ(w.g.gamePause, 0) << c.what;
    EXPECT_EQ(w.g.gameMode, Playing) << c.what;  // Escape resumes here, it does not end
    EXPECT_EQ(w.g.gameTime, 77777) << c.what;
    EXPECT_EQ(w.g.alienList.First()->x, x) << c.what;
    ModeLogic(w.g);
    EXPECT_EQ(w.g.alienList.First()->x, x + 1) << c.what;
    EXPECT_EQ(w.g.player.x, cannonX) << c.what;  // until the arrow is pressed again
  }
}

TEST(Playing, PressingLeftAltDuringThePWaitEndsItAndAClosedWindowToo) {
  for (bool quit : {false, true}) {
    PlayWorld w;
    alien::CreateAll(w.g);
    w.Press(kP);
    int32_t polls = 0;
    w.input.SetPoll([&](platform::ScriptedInput& in) {
      if (++polls != 30) return;
      if (quit)
        in.Feed({platform::InputEvent::kQuit, 0, false});
      else
        in.Feed({platform::InputEvent::kKeyDown, kAlt, false});
    });
    ModeLogic(w.g);
    EXPECT_EQ(w.g.gamePause, 1);
    EXPECT_LT(polls, 40) << quit;
  }
}

TEST(Playing, EscapeEndsTheGameWithTheScoreReachedAndLosingTheLastLifeToo) {
  for (bool escape : {true, false}) {
    PlayWorld w;
    alien::CreateAll(w.g);
    w.g.player.score = 4321;
    if (escape) {
      w.Press(kEscape);
    } else {
      w.g.player.lives = 1;
      bomb::Create(w.g, 512, 714, 0.0f);  // on the cannon next tick
    }
    w.Press(kRight);
    ModeLogic(w.g);
    EXPECT_EQ(w.g.gameMode, GameOver) << escape;
    EXPECT_EQ(w.g.gameOver, 750) << escape;
    EXPECT_EQ(w.g.player.lives, 0) << escape;
    EXPECT_EQ(w.g.player.score, 4321) << escape;
    // The keys were forgotten; the cannon no longer moves while the field plays on.
    const int32_t x = w.g.player.x;
    const int32_t alienX = w.g.alienList.First()->x;
    w.Press(kRight);
    ModeLogic(w.g);
    EXPECT_EQ(w.g.player.x, x);
    EXPECT_EQ(w.g.alienList.First()->x, alienX + 1);
  }
}

// A game just lost with `score`; the countdown's ticks follow.
struct Lost : PlayWorld {
  explicit Lost(int32_t score) {
    DefaultHighScores(g);
    alien::CreateAll(g);
    g.player.score = score;
    Press(kEscape);
    ModeLogic(g);
  }
  // Ticks until the countdown is over; Space is pressed before tick `spaceAt` (from 1).
  int32_t Countdown(int32_t spaceAt) {
    for (int32_t tick = 1; tick <= 1000; ++tick) {
      if (tick == spaceAt) {
        Press(kSpace);
        Release(kSpace);
      }
      ModeLogic(g);
      if (g.gameMode != GameOver) return tick;
    }
    return -1;
  }
};

TEST(GameOver, SpaceEndsTheCountdownFromItsTick151AndIsUsedUpBefore) {
  struct Case {
    int32_t spaceAt;
    int32_t ticks;
  };
  const Case cases[] = {{0, 750}, {1, 750}, {150, 750}, {151, 151}, {600, 600}, {750, 750}};
  for (const Case& c : cases) {
    Lost w(50);
    w.g.powerUp = bonus::Create(100, 100, 0);
    EXPECT_EQ(w.Countdown(c.spaceAt), c.ticks) << "Space before tick " << c.spaceAt;
    EXPECT_EQ(w.g.gameMode, Title);
    EXPECT_EQ(w.g.gameOver, 0);
    EXPECT_TRUE(w.g.alienList.empty());
    EXPECT_TRUE(w.g.shotList.empty());
    EXPECT_TRUE(w.g.bombList.empty());
    EXPECT_TRUE(w.g.explosionList.empty());
    EXPECT_EQ(w.g.shotCount, 0);
    EXPECT_EQ(w.g.powerUp, nullptr);
  }
}

TEST(GameOver, EscapeDoesNothingInTheCountdown) {
  Lost w(50);
  w.Press(kEscape);
  ModeLogic(w.g);
  EXPECT_EQ(w.g.gameMode, GameOver);
  EXPECT_EQ(w.g.gameOver, 749);
  EXPECT_EQ(w.g.quitRequested, 0);
}

TEST(GameOver, AScoreForTheTableGoesToTheNameEntryAndEnterBackToTheTitle) {
  Lost w(650000);
  w.Countdown(200);
  EXPECT_EQ(w.g.gameMode, NameEntry);
  EXPECT_EQ(w.g.hiPos, 4);
  EXPECT_EQ(w.g.hiScores[4], 650000);
  EXPECT_EQ(w.g.hiNames[4], "");
  // Escape, M, J and Space are no commands here: only typed characters count.
  w.Press(kEscape);
  w.Press(kM);
  w.Type(std::string("m j\x1b") + '\r');
  for (int t = 0; t < 4; ++t) ModeLogic(w.g);
  EXPECT_EQ(w.g.gameMode, NameEntry);
  EXPECT_EQ(w.g.quitRequested, 0);
  EXPECT_EQ(w.g.musicOn, 1);
  ModeLogic(w.g);
  EXPECT_EQ(w.g.gameMode, Title);
  EXPECT_EQ(w.g.hiNames[4], "M J");
  EXPECT_EQ(w.pf.input.KeyHit(kEscape), 0);  // flushed at the end
}

}  // namespace
