// Busy tick: the median time of one logic tick with a playfield as busy as play gets (a fresh
// busy state every 8 ticks), against 5 us.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench.h"
#include "busy_world.h"
#include "shell/frame_loop.h"

namespace bench {
namespace {

void BM_BusyTick(benchmark::State& state) {
  TickWorld tw;
  int n = 0;
  for (auto _ : state) {
    if (++n % 8 == 0) {
      state.PauseTiming();
      MakeBusyPlayfield(tw.w.g);
      state.ResumeTiming();
    }
    RunTick(tw.w.g);
  }
}
BENCHMARK(BM_BusyTick)->Unit(benchmark::kMicrosecond);

}  // namespace

void TickFigure(Run& run) {
  TickWorld tw;
  Game& g = tw.w.g;
  std::vector<double> samples;
  const int rounds = run.quick ? 20 : 2000;
  for (int r = 0; r < rounds; ++r) {
    MakeBusyPlayfield(g);
    for (int i = 0; i < 8; ++i) {  // a few ticks from each fresh busy state
      const auto t = std::chrono::steady_clock::now();
      RunTick(g);
      samples.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count());
    }
  }
  const double median = Median(samples);
  run.Add({"busy tick (median)", median, "us", median / 5.0, 1.0});
}

}  // namespace bench
