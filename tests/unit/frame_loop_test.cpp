// The frame loop on a clock the test sets, and the start-up choices of depth and refresh rate.
#include "shell/frame_loop.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/display/frame_pacer.h"
#include "platform/testing/clock_scripted.h"
#include "shell/modes.h"
#include "shell/random.h"
#include "support/test_world.h"

namespace {

// Inputs and expected outcome of one frame: gameTime and the clock reading before it, then the
// number of ticks run and where gameTime ends up.
struct FrameCase {
  const char* what;
  int32_t gameTime;
  int32_t clock;
  int32_t ticks;
  int32_t gameTimeAfter;
};

// A tick runs while gameTime is at or below the clock, and each moves gameTime on by 4 ms. From
// 1000 with the clock at 1013, ticks run at 1000, 1004, 1008 and 1012, leaving 1016. The cap of 13
// ticks moves it 52 ms at most, hence 1052 after a 100 ms backlog.
TEST(FrameLoop, TicksPerFrame) {
  const FrameCase cases[] = {
      {"clock equal to gameTime runs one tick", 1000, 1000, 1, 1004},
      {"clock behind gameTime runs none", 1004, 1003, 0, 1004},
      {"13.3 ms frame", 1000, 1013, 4, 1016},
      {"100 ms backlog is capped at 13", 1000, 1100, 13, 1052},
      {"negative clock values compare signed", -20, -12, 3, -8},
  };
  for (const FrameCase& c : cases) {
    TestWorld w;
    w.g.gameMode = -1;  // no mode logic
    w.g.gameTime = c.gameTime;
    w.clock.Set(c.clock);
    RunFrameLogic(w.g);
    EXPECT_EQ(w.g.logicCount, c.ticks) << c.what;
    EXPECT_EQ(w.g.gameTime, c.gameTimeAfter) << c.what;
    EXPECT_EQ(w.g.systemTime, c.clock) << c.what;
  }
}

// The cap defers ticks but does not drop them: gameTime goes 0, 52, 104 over two frames, and the
// third runs none because 104 is past the clock's 100. logicCount holds one frame's ticks, not a
// running total.
TEST(FrameLoop, BacklogIsWorkedOffOverTheFollowingFrames) {
  TestWorld w;
  w.g.gameMode = -1;
  w.g.gameTime = 0;
  w.clock.Set(100);  // 26 ticks due (0, 4, ..., 100)
  std::vector<int32_t> ticks;
  for (int i = 0; i < 3; ++i) {
    RunFrameLogic(w.g);
    ticks.push_back(w.g.logicCount);
  }
  EXPECT_EQ(ticks, (std::vector<int32_t>{13, 13, 0}));
  EXPECT_EQ(w.g.gameTime, 104);
}

// Ticks are due at 5000, 5004 and 5008 when the clock drops to 100. Had gameTime simply kept
// adding 4 ms steps, it would stand near 5012 and no tick would run until the clock got back
// there.
TEST(FrameLoop, AClockThatGoesBackDuringTheTicksRestartsFromTheNewReading) {
  TestWorld w;
  w.g.gameMode = -1;
  w.g.gameTime = 5000;
  w.clock.Set(5010);
  // The title's first key read sets the clock back in the middle of the frame's ticks.
  w.g.gameMode = Title;
  // Only the first poll moves the clock. Were it set on every poll, the 104 given for the second
  // frame would be overwritten with 100 as soon as the title read a key.
  int polls = 0;
  w.input.SetPoll([&](platform::ScriptedInput&) {
    if (++polls == 1) w.clock.Set(100);
  });
  RunFrameLogic(w.g);
  EXPECT_EQ(w.g.gameTime, 100);
  w.clock.Set(104);
  RunFrameLogic(w.g);
  EXPECT_EQ(w.g.logicCount, 2);  // normal pace from the new reading
}

// The first frame leaves gameTime at 12, far ahead of -500. Restarting from the new reading gives
// one tick at -500 and the next due at -496, where otherwise the game would stand still for half a
// second.
TEST(FrameLoop, AClockSetBackBetweenFramesRestartsFromTheNewReading) {
  TestWorld w;
  w.g.gameMode = -1;
  w.g.gameTime = 0;
  w.clock.Set(8);
  RunFrameLogic(w.g);  // ticks at 0, 4, 8
  w.clock.Set(-500);
  RunFrameLogic(w.g);
  EXPECT_EQ(w.g.logicCount, 1);
  EXPECT_EQ(w.g.gameTime, -496);
}

// Escape is read in the tick at 0, yet those at 4, 8 and 12 still run. The request is reported by
// the return value once the frame's ticks are over.
TEST(FrameLoop, QuitInTheFirstTickLetsTheFramesOtherTicksRun) {
  TestWorld w;
  w.g.gameMode = Title;
  w.g.gameTime = 0;
  w.clock.Set(12);
  w.Press(27);  // Escape on the title screen
  EXPECT_TRUE(RunFrameLogic(w.g));
  EXPECT_EQ(w.g.logicCount, 4);
  EXPECT_EQ(w.g.quitRequested, 1);
}

TEST(FrameLoop, AQuitRequestFromTheSystemEndsTheFrameLoop) {
  TestWorld w;
  w.g.gameMode = Playing;
  w.input.Feed({platform::InputEvent::kQuit, 0, false});
  EXPECT_TRUE(RunFrameLogic(w.g));
}

// Only modes of 1024 x 768 count, so an 800 x 600 mode at 32 bits does not lift the second case
// above 24. The answer 8 covers both a canvas offered at 8 bits alone and a canvas size not
// offered at all.
TEST(StartUp, DepthSearch) {
  struct Case {
    std::vector<platform::DisplayMode> modes;
    int32_t depth;
  };
  const Case cases[] = {
      {{{1024, 768, 32, 60}, {1024, 768, 16, 60}}, 32},
      {{{1024, 768, 24, 60}, {800, 600, 32, 60}}, 24},
      {{{1024, 768, 16, 75}, {1280, 1024, 32, 60}}, 16},
      {{{1024, 768, 8, 60}}, 8},  // below 16: start-up stops
      {{{1920, 1080, 32, 60}}, 8},
  };
  for (const Case& c : cases) {
    TestWorld w(TestWorldOptions{.modes = c.modes});
    EXPECT_EQ(ChooseDepth(w.g), c.depth);
  }
}

// An exact match for the wanted 75 wins. Failing that, these lists give their lowest rate, even
// when another is nearer: 85 and 60 give 60.
TEST(StartUp, GetHertz) {
  // The larger mode at 75 is in each list built here, so a search that ignored size would answer
  // 75 for 85 and 60 too.
  auto modes = [](std::initializer_list<int32_t> rates, int32_t depth = 32) {
    std::vector<platform::DisplayMode> m;
    for (int32_t r : rates) m.push_back({1024, 768, depth, r});
    m.push_back({1920, 1080, 32, 75});  // other sizes never count
    return m;
  };
  struct Case {
    std::vector<platform::DisplayMode> modes;
    int32_t hertz;
  };
  // 75 is offered at 16 bits alone, while the 32-bit modes have 85 and 60: the rate is matched
  // across depths.
  std::vector<platform::DisplayMode> twoDepths = modes({85, 60});
  twoDepths.push_back({1024, 768, 16, 75});
  const Case cases[] = {
      {modes({60, 70, 75, 85}), 75},
      {modes({85, 60}), 60},
      {modes({100, 85}), 85},
      {modes({0}), 0},
      {twoDepths, 75},
      {modes({75, 75, 60}), 75},
  };
  for (const Case& c : cases) {
    TestWorld w(TestWorldOptions{.modes = c.modes});
    EXPECT_EQ(GetHertz(w.g, 75), c.hertz);
  }
}

// The desktops a player may have, through the mode list, the depth search, GetHertz and the
// pacing of the display the window lands on. What else a monitor lists is never offered: none
// of it can be had without switching the monitor's mode.
TEST(StartUp, EachDesktopIsPacedAtTheRateItRuns) {
  // The desktops, the index of the one holding the window, and whether vertical sync can be had
  // are the inputs; modes, depth, hertz and pacing are the results expected at each stage.
  struct Case {
    const char* what;
    std::vector<platform::DisplayMode> desktops;
    size_t windowOn;
    bool vsyncPossible;
    std::vector<platform::DisplayMode> modes;
    int32_t depth, hertz;
    platform::Pacing pacing;
  };
  const Case cases[] = {
      {"60 Hz desktop, monitor also lists 1024 x 768 at 75",
       {{1920, 1080, 32, 60}},
       0,
       true,
       {{1024, 768, 32, 60}},
       32,
       60,
       {60, true}},
      {"75 Hz desktop", {{1280, 1024, 32, 75}}, 0, true, {{1024, 768, 32, 75}}, 32, 75, {75, true}},
      {"144 Hz desktop, monitor also lists 1024 x 768 at 60 and 75",
       {{2560, 1440, 32, 144}},
       0,
       true,
       {{1024, 768, 32, 144}},
       32,
       144,
       {144, true}},
      {"desktop stating no rate",
       {{1024, 768, 32, 0}},
       0,
       true,
       {{1024, 768, 32, 0}},
       32,
       0,
       {60, false}},
      {"60 Hz desktop without vertical sync",
       {{1920, 1080, 32, 60}},
       0,
       false,
       {{1024, 768, 32, 60}},
       32,
       60,
       {60, false}},
      {"16-bit desktop at 75",
       {{1024, 768, 16, 75}},
       0,
       true,
       {{1024, 768, 16, 75}},
       16,
       75,
       {75, true}},
      {"two displays, 60 and 144, window on the 144",
       {{1920, 1080, 32, 60}, {2560, 1440, 32, 144}},
       1,
       true,
       {{1024, 768, 32, 60}, {1024, 768, 32, 144}},
       32,
       60,
       {144, true}},
      {"two displays at 60",
       {{1920, 1080, 32, 60}, {1280, 1024, 32, 60}},
       0,
       true,
       {{1024, 768, 32, 60}},
       32,
       60,
       {60, true}},
  };
  // Modes are compared as text such as "1024x768x32@60", so order and duplicates count and a
  // failure shows both lists readably.
  auto text = [](const std::vector<platform::DisplayMode>& modes) {
    std::string out;
    for (const platform::DisplayMode& m : modes)
      out += (out.empty() ? "" : ", ") + std::to_string(m.width) + "x" + std::to_string(m.height) +
             "x" + std::to_string(m.depth) + "@" + std::to_string(m.hertz);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<platform::DisplayMode> modes = platform::CanvasModes(c.desktops, 1024, 768);
    EXPECT_EQ(text(modes), text(c.modes));
    TestWorld w(TestWorldOptions{.modes = modes});
    EXPECT_EQ(ChooseDepth(w.g), c.depth);
    const int32_t hertz = GetHertz(w.g, 75);
    EXPECT_EQ(hertz, c.hertz);
    // The rate of the window's own display goes in beside GetHertz's answer, as the two can
    // differ: with displays at 60 and 144, GetHertz gives 60 but a window on the second is paced
    // at 144.
    const platform::Pacing pacing =
        platform::ChoosePacing(hertz, c.desktops[c.windowOn].hertz, c.vsyncPossible);
    EXPECT_EQ(pacing.hertz, c.pacing.hertz);
    EXPECT_EQ(pacing.vsync, c.pacing.vsync);
    std::cout << "[ desktop  ] " << c.what << ": modes {" << text(modes) << "}, GetHertz(75) "
              << hertz << ", paced at " << pacing.hertz << " Hz by "
              << (pacing.vsync ? "vertical sync" : "the timer") << "\n";
  }
  // With no display to ask, the canvas at 32 bits and the display's own rate.
  EXPECT_EQ(text(platform::CanvasModes({}, 1024, 768)), "1024x768x32@0");
}

TEST(StartUp, TheSeedDiffersFromLaunchToLaunchWhileAScriptedClockSeedsWithItsReading) {
  // The clock reads much the same few milliseconds at every launch; what comes with it differs.
  platform::SystemClock first, second;
  const uint64_t a = first.LaunchBits(), b = second.LaunchBits();
  EXPECT_NE(a, b);
  // The first pair of launch bits differs in the lowest bit alone, the second only above bit 32,
  // so a seed made from just the low or just the high half would fail one of them.
  for (int32_t reading : {4, 6, 13}) {
    EXPECT_NE(LaunchSeed(reading, 0x0123456789abcdefull),
              LaunchSeed(reading, 0x0123456789abcdeeull));
    EXPECT_NE(LaunchSeed(reading, 1ull << 40), LaunchSeed(reading, 2ull << 40));
  }
  // A scripted run seeds exactly with the clock reading it was given.
  platform::ScriptedClock scripted;
  scripted.Set(6);
  EXPECT_EQ(scripted.LaunchBits(), 0u);
  EXPECT_EQ(LaunchSeed(scripted.MilliSecs(), scripted.LaunchBits()), 6);
  // Equal states after seeding mean both generators go on to give the same numbers, so launch bits
  // of 0 leave a scripted run reproducible.
  Random r1, r2;
  r1.SeedRnd(LaunchSeed(6, 0));
  r2.SeedRnd(6);
  EXPECT_EQ(r1.state(), r2.state());
}

}  // namespace
