// Replay worst tick: a seeded bot plays 10 minutes through every mode, three times; each tick
// counts at its fastest of the three, and the worst of those is held against 50 us.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench.h"
#include "busy_world.h"
#include "shell/frame_loop.h"
#include "shell/modes.h"

namespace bench {
namespace {

// A seeded bot plays: it sweeps the cannon, fires in bursts, and starts a new game whenever one
// ends, so every kind of tick (waves cleared, lives lost, the countdown) is among the samples.
// Returns the time of every tick.
std::vector<double> ReplayTickTimes(int64_t ticks) {
  TickWorld tw;
  TestWorld& w = tw.w;
  Game& g = w.g;
  g.gameMode = Title;
  g.gameTime = 0;
  Random bot;
  bot.SeedRnd(7);
  std::vector<double> samples;
  samples.reserve(size_t(ticks));
  // The start of a game waits for Space to be let go: let it go while the wait polls.
  w.input.SetPoll([&](platform::ScriptedInput& in) {
    if (g.gameMode == Title) in.Feed({platform::InputEvent::kKeyUp, 32, false});
  });
  for (int64_t t = 0; t < ticks; ++t) {
    if (t % 25 == 0) {
      for (int32_t key : {37, 39, 32}) w.Release(key);
      if (g.gameMode == Title) {
        if (bot.Rand(0, 3) == 0) w.Press(32);  // released again at the next choice
      } else if (g.gameMode == NameEntry) {
        w.Type("BOT\r");
      } else {
        const int32_t pick = bot.Rand(0, 5);
        const int32_t key = pick == 0 ? 37 : pick == 1 ? 39 : pick <= 3 ? 32 : 0;
        if (key) w.Press(key);
      }
    }
    w.clock.Advance(4);
    const auto start = std::chrono::steady_clock::now();
    RunTick(g);
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  return samples;
}

}  // namespace

// The same seeded replay three times: each tick's time is its fastest of the three, so a tick
// the system happened to interrupt does not pass for slow logic.
void ReplayFigure(Run& run) {
  const int64_t ticks = run.quick ? 5000 : 150000;  // 10 minutes of play
  std::vector<double> samples = ReplayTickTimes(ticks);
  const double worstOnce = *std::max_element(samples.begin(), samples.end());
  for (int round = 1; round < 3; ++round) {
    const std::vector<double> again = ReplayTickTimes(ticks);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::min(samples[i], again[i]);
  }
  const double worst = *std::max_element(samples.begin(), samples.end());
  std::sort(samples.begin(), samples.end());
  std::printf(
      "replay: %lld ticks x 3, median %.2f us, 99.9%% %.2f us, worst %.2f us "
      "(worst of a single run, interruptions included: %.2f us)\n",
      static_cast<long long>(ticks), samples[samples.size() / 2],
      samples[samples.size() * 999 / 1000], worst, worstOnce);
  run.Add({"replay worst tick", worst, "us", worst / 50.0, 1.0});
}

}  // namespace bench
