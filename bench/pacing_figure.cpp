// Pacing: frames paced by the timer to 75 Hz on a display that does not run at 75 Hz; the median
// and the 95th percentile of the intervals against the period.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench.h"
#include "support/test_world.h"

namespace bench {

// Timer pacing at 75 Hz on a display that does not run at 75 Hz (no vertical sync).
void PacingFigure(Run& run) {
  platform::PlatformOptions options;  // the system's clock: pacing waits for real time
  options.openAudio = false;
  platform::Platform pf(options);
  if (!pf.display.Graphics(1024, 768, 32, 75, 0) || pf.display.UsesVsync()) {
    std::printf("pacing: no timer-paced display\n");
    return;
  }
  std::vector<double> intervals;
  int64_t last = 0;
  pf.display.SetFlipObserver([&] {
    const int64_t now = MonotonicNs();
    if (last) intervals.push_back(double(now - last) / 1e6);
    last = now;
  });
  const int frames = run.quick ? 30 : 75 * 20;
  for (int i = 0; i <= frames; ++i) pf.display.Flip(-1);
  std::sort(intervals.begin(), intervals.end());
  const double median = intervals[intervals.size() / 2];
  const double p95 = intervals[intervals.size() * 95 / 100];
  const double period = 1000.0 / 75.0;
  std::printf("pacing: %zu intervals, median %.3f ms, 95%% %.3f ms (period %.3f ms)\n",
              intervals.size(), median, p95, period);
  run.Add({"pacing median off by / 0.2 ms", std::abs(median - period), "ms",
           std::abs(median - period) / 0.2, 1.0});
  run.Add({"pacing 95% off by / 1 ms", std::abs(p95 - period), "ms", std::abs(p95 - period) / 1.0,
           1.0});
}

}  // namespace bench
