// The intro's timeline on a scripted clock: its waits poll without sleeping, so every keyboard
// poll moves the clock on by 1 ms and presses a key at a chosen moment. Each cross-fade frame
// ends with a 10 ms Delay, which is how the frames are counted.
#include "presentation/intro.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_world.h"

namespace {

struct IntroRun {
  std::vector<int32_t> polls;  // the clock at every keyboard call
  int32_t end = 0;
  std::vector<int> fades;  // frames of each cross-fade shown
};

// Runs the steps after loading. `key` goes down at the first poll at or after `pressAt`.
IntroRun RunIntroScripted(TestWorld& w, int32_t key, int32_t pressAt) {
  IntroRun run;
  w.clock.Set(0);
  bool pressed = false;
  w.input.SetPoll([&](platform::ScriptedInput& input) {
    const int32_t now = w.pf.clock.MilliSecs();
    run.polls.push_back(now);
    if (key != 0 && !pressed && now >= pressAt) {
      input.Feed({platform::InputEvent::kKeyDown, key, false});
      pressed = true;
    }
    w.clock.Advance(1);
  });
  RunIntro(w.g);
  w.input.SetPoll(nullptr);
  run.end = w.pf.clock.MilliSecs();

  // A gap of 10 ms or more is a fade frame's Delay. A fade's Delays follow each other with at
  // most two polls between them; the waits poll thousands of times.
  std::vector<int32_t> times = run.polls;
  times.push_back(run.end);
  size_t lastDelay = 0;
  for (size_t i = 1; i < times.size(); ++i) {
    if (times[i] - times[i - 1] < 10) continue;
    if (run.fades.empty() || i - lastDelay > 2)
      run.fades.push_back(1);
    else
      ++run.fades.back();
    lastDelay = i;
  }
  return run;
}

TEST(Intro, UnskippedItShowsTwoFadesOf101FramesBetweenTheWaits) {
  TestWorld w;
  const IntroRun run = RunIntroScripted(w, 0, 0);
  EXPECT_EQ(run.fades, (std::vector<int>{101, 101}));
  // 5 s + 2 s + 5 s of waiting, and two fades of 101 frames of at least 10 ms each.
  EXPECT_GT(run.end, 12000 + 2 * 1010);
  EXPECT_LT(run.end, 12000 + 2 * 1010 + 500);
}

TEST(Intro, EscapeOrSpaceSkipsEverythingAfterTheCheckThatSeesIt) {
  struct Case {
    const char* what;
    int32_t key;
    int32_t pressAt;
    size_t fadesShown;  // the last one cut short unless it is a wait that is skipped
    bool lastFadeCut;
  };
  const Case cases[] = {
      {"Space in the first wait", 32, 100, 0, false},
      {"Escape in the first wait", 27, 4000, 0, false},
      {"Space in the first fade", 32, 5400, 1, true},
      {"Escape in the second wait", 27, 7000, 1, false},
      {"Space in the second fade", 32, 8600, 2, true},
      {"Escape in the last wait", 27, 11000, 2, false},
  };
  for (const Case& c : cases) {
    TestWorld w;
    const IntroRun run = RunIntroScripted(w, c.key, c.pressAt);
    ASSERT_EQ(run.fades.size(), c.fadesShown) << c.what;
    if (c.fadesShown > 0) {
      EXPECT_EQ(run.fades.front() == 101, !(c.lastFadeCut && c.fadesShown == 1)) << c.what;
      EXPECT_EQ(run.fades.back() < 101, c.lastFadeCut) << c.what;
    }
    // Nothing runs after the check that saw the press: in a fade only that frame's Delay.
    const int32_t afterLastPoll = run.end - run.polls.back();
    EXPECT_EQ(afterLastPoll, c.lastFadeCut ? 11 : 1) << c.what;
    EXPECT_LT(run.polls.back() - c.pressAt, 3) << c.what;
  }
}

TEST(Intro, KeysPressedWhileThePicturesLoadSkipNothing) {
  TestWorld w;
  w.Press(32);
  w.Press(27);
  const IntroRun run = RunIntroScripted(w, 0, 0);
  EXPECT_EQ(run.fades, (std::vector<int>{101, 101}));
}

TEST(Intro, EscapeIsAskedFirstAndSpaceOnlyWhenEscapeWasNotHit) {
  TestWorld w;
  w.clock.Set(0);
  int polls = 0;
  w.input.SetPoll([&](platform::ScriptedInput& input) {
    if (++polls == 2) {  // the first check of the first wait, after the flush
      input.Feed({platform::InputEvent::kKeyDown, 27, false});
      input.Feed({platform::InputEvent::kKeyDown, 32, false});
    }
    w.clock.Advance(1);
  });
  RunIntro(w.g);
  EXPECT_EQ(polls, 2);
  w.input.SetPoll(nullptr);
  EXPECT_EQ(w.pf.input.KeyHit(32), 1);  // left for start-up's own flush
}

}  // namespace

namespace {

TEST(Intro, AQuitRequestFromTheSystemEndsItLikeASkip) {
  TestWorld w;
  w.clock.Set(0);
  w.input.SetPoll([&](platform::ScriptedInput& input) {
    if (w.pf.clock.MilliSecs() == 300) input.Feed({platform::InputEvent::kQuit, 0, false});
    w.clock.Advance(1);
  });
  RunIntro(w.g);
  EXPECT_LT(w.pf.clock.MilliSecs(), 400);  // no fade, no further wait
}

}  // namespace
