// Krellix's benchmarks. Each figure is a ratio measured within one run:
//   frame    busy playfield frame / background-only frame (CPU time to the present), per path
//   fade     a frame of the intro's cross-fade / a busy playfield frame (wall time), per path
//   tick     a busy logic tick against 5 us
//   replay   the worst tick of a seeded replay against 50 us
//   mix      mixing 16 playing channels / one output buffer's duration
//   startup  start-up and peak memory of a fresh process
//   pacing   frames paced by the timer against their period
//   process  the real program on an X server: CPU, memory, first frame, against a peer game
//   display  frames as the X server sees them and the CPU with the X server's, at several
//            sizes and depths, against a peer game; the key to the picture
// The options are in kUsage; the benchmark library's own flags follow them in --help.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench.h"

namespace bench {

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

constexpr const char* kUsage =
    "Usage: krellix_bench [options] [benchmark library flags]\n"
    "Every figure, then a table of each figure's value and ratio against its target.\n"
    "\n"
    "  --only=<figure>   one figure only: frame, fade, tick, replay, mix, startup, pacing,\n"
    "                    process, display (the benchmark library's own runs are left out)\n"
    "  --game=<path>     the game binary that the process and display figures run (another\n"
    "                    build, to compare); the one built beside the benchmark otherwise\n"
    "  --screens=<list>  the display figure's screens only, WIDTHxHEIGHTxDEPTH separated by\n"
    "                    commas (e.g. 3840x2160x24,1920x1080x16)\n"
    "  --quick           everything once, briefly, asserting nothing (what CI runs)\n"
    "  --help            this, then the benchmark library's flags\n"
    "\n";

}  // namespace bench

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--startup-child") == 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return bench::StartupChild(std::atoll(argv[2]), std::atoll(argv[3]));
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // A line as soon as it is printed, so that a long run written to a log can be followed.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bench::Run run;
  std::string only;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) std::fputs(bench::kUsage, stdout);
    if (std::strcmp(argv[i], "--quick") == 0) {
      run.quick = true;
      continue;
    }
    if (std::strncmp(argv[i], "--game=", 7) == 0) {
      run.game = argv[i] + 7;
      continue;
    }
    if (std::strncmp(argv[i], "--screens=", 10) == 0) {
      run.screens = argv[i] + 10;
      continue;
    }
    if (std::strncmp(argv[i], "--only=", 7) == 0) {
      only = argv[i] + 7;
      continue;
    }
    args.push_back(argv[i]);
  }
  static char minTime[] = "--benchmark_min_time=0.01";
  if (run.quick) args.push_back(minTime);
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  if (only.empty()) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  struct Entry {
    const char* name;
    void (*measure)(bench::Run&);
  };
  const Entry figures[] = {{"frame", bench::FrameFigures},    {"fade", bench::FadeFigures},
                           {"tick", bench::TickFigure},       {"replay", bench::ReplayFigure},
                           {"mix", bench::MixFigure},         {"startup", bench::StartupFigures},
                           {"pacing", bench::PacingFigure},   {"process", bench::ProcessFigures},
                           {"display", bench::DisplayFigures}};
  for (const Entry& e : figures)
    if (only.empty() || only == e.name) e.measure(run);
  std::printf("\n%-34s %12s %10s %10s  %s\n", "figure", "value", "ratio", "target", "met");
  for (const bench::Figure& f : run.figures)
    std::printf("%-34s %9.3f %-2s %10.4f %10.4f  %s\n", f.name.c_str(), f.value, f.unit.c_str(),
                f.ratio, f.target, f.ratio <= f.target ? "yes" : "no");
  return 0;
}
