// Krellix's benchmarks. Each figure is a ratio measured within one run:
//   frame   busy playfield frame / background-only frame (CPU time to the present), per renderer
//   tick    a busy logic tick against 5 us; the worst tick of a seeded replay against 50 us
//   mix     mixing 16 playing channels / one output buffer's duration
// The whole-process figures (start-up, memory, pacing) come from bench/run.sh.
// --quick runs everything once, briefly, so CI keeps the benchmarks from rotting.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "busy_world.h"
#include "devices/sound.h"
#include "presentation/font.h"
#include "presentation/graphics.h"
#include "presentation/render.h"
#include "shell/frame_loop.h"
#include "shell/modes.h"
#include "support/test_world.h"

namespace {

bool g_quick = false;

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

struct Figure {
  std::string name;
  double value;
  std::string unit;
  double ratio;
  double target;
};
std::vector<Figure> g_figures;

// --- Frame cost -------------------------------------------------------------------------
struct FrameWorld {
  explicit FrameWorld(const char* renderer) : w(TestWorldOptions{.video = true}) {
    setenv("SDL_RENDER_DRIVER", renderer, 1);
    ok = w.pf.display.Graphics(1024, 768, 32, 0, 0) && LoadAllImages(w.g);
    unsetenv("SDL_RENDER_DRIVER");
    if (!ok) return;
    MeasureFont(w.g);
    MakeBusyPlayfield(w.g);
  }
  void BusyFrame() {
    ComposeFrame(w.g);
    w.pf.display.Flip(0);
  }
  void BackgroundFrame() {
    w.pf.draw.SetBlend(2);
    w.pf.draw.DrawImage(*w.g.images.imgSpace, 0, 0, 0);
    w.pf.draw.SetBlend(3);
    w.pf.display.Flip(0);
  }
  TestWorld w;
  bool ok = false;
};

void FrameFigure(const char* renderer) {
  FrameWorld fw(renderer);
  if (!fw.ok) {
    std::printf("frame/%s: renderer not available\n", renderer);
    return;
  }
  const int frames = g_quick ? 5 : 300;
  for (int i = 0; i < 10; ++i) fw.BusyFrame(), fw.BackgroundFrame();  // warm the textures
  // Interleave the two kinds so drift in the machine's load hits both alike.
  double busy = 0, background = 0;
  for (int i = 0; i < frames; ++i) {
    double t = CpuSeconds();
    fw.BusyFrame();
    busy += CpuSeconds() - t;
    t = CpuSeconds();
    fw.BackgroundFrame();
    background += CpuSeconds() - t;
  }
  busy /= frames;
  background /= frames;
  g_figures.push_back({std::string("frame busy/background, ") + renderer, busy * 1e3, "ms",
                       busy / background, 1.25});
  std::printf("frame/%s: busy %.3f ms, background %.3f ms (CPU time per frame)\n", renderer,
              busy * 1e3, background * 1e3);
}

void BM_FrameBusy(benchmark::State& state, const char* renderer) {
  FrameWorld fw(renderer);
  if (!fw.ok) {
    state.SkipWithError("renderer not available");
    return;
  }
  for (auto _ : state) fw.BusyFrame();
}
void BM_FrameBackground(benchmark::State& state, const char* renderer) {
  FrameWorld fw(renderer);
  if (!fw.ok) {
    state.SkipWithError("renderer not available");
    return;
  }
  for (auto _ : state) fw.BackgroundFrame();
}
BENCHMARK_CAPTURE(BM_FrameBusy, opengl, "opengl")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameBackground, opengl, "opengl")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameBusy, software, "software")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameBackground, software, "software")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// --- Logic ticks --------------------------------------------------------------------------
struct TickWorld {
  TickWorld() {
    LoadAllImages(w.g);
    MeasureFont(w.g);
    LoadSounds(w.g);
    MakeBusyPlayfield(w.g);
  }
  TestWorld w;
};

void TickFigure() {
  TickWorld tw;
  Game& g = tw.w.g;
  std::vector<double> samples;
  const int rounds = g_quick ? 20 : 2000;
  for (int r = 0; r < rounds; ++r) {
    MakeBusyPlayfield(g);
    for (int i = 0; i < 8; ++i) {  // a few ticks from each fresh busy state
      const auto t = std::chrono::steady_clock::now();
      RunTick(g);
      samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count());
    }
  }
  const double median = Median(samples);
  g_figures.push_back({"busy tick (median)", median, "us", median / 5.0, 1.0});
}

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

// A seeded bot plays: it sweeps the cannon, fires in bursts, and starts a new game whenever one
// ends, so every kind of tick (waves cleared, lives lost, the countdown) is among the samples.
void ReplayFigure() {
  TickWorld tw;
  TestWorld& w = tw.w;
  Game& g = w.g;
  g.gameMode = Title;
  g.gameTime = 0;
  Random bot;
  bot.SeedRnd(7);
  const int64_t ticks = g_quick ? 5000 : 150000;  // 10 minutes of play
  std::vector<double> samples;
  samples.reserve(size_t(ticks));
  // The start of a game waits for Space to be let go: let it go while the wait polls.
  w.pf.input.SetEventSource([&](platform::Input& in) {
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
    w.pf.clock.Advance(4);
    const auto start = std::chrono::steady_clock::now();
    RunTick(g);
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  const double worst = *std::max_element(samples.begin(), samples.end());
  std::sort(samples.begin(), samples.end());
  std::printf("replay: %lld ticks, median %.2f us, 99.9%% %.2f us, worst %.2f us\n",
              static_cast<long long>(ticks), samples[samples.size() / 2],
              samples[samples.size() * 999 / 1000], worst);
  g_figures.push_back({"replay worst tick", worst, "us", worst / 50.0, 1.0});
}

// --- Mixing -------------------------------------------------------------------------------
constexpr int32_t kMixRate = 48000;
constexpr size_t kMixFrames = 1024;

struct MixWorld {
  MixWorld() {
    ok = w.pf.audio.OpenForTest(kMixRate, 2);
    const char* paths[] = {"incbin::sfx/Fire.wav", "incbin::sfx/ShipExplosion.wav",
                           "incbin::sfx/AlienExplosion.wav", "incbin::sfx/PowerUp.wav"};
    for (int i = 0; i < 16 && ok; ++i) {
      auto sound = w.pf.audio.LoadSound(w.pf.assets, paths[i % 4], 1);  // looping: never ends
      if (!sound) {
        ok = false;
        break;
      }
      const platform::Channel c = w.pf.audio.CueSound(sound);
      w.pf.audio.SetChannelVolume(c, 0.7f);
      w.pf.audio.ResumeChannel(c);
      sounds.push_back(sound);
    }
    buffer.resize(kMixFrames * 2);
  }
  TestWorld w;
  bool ok = false;
  std::vector<platform::SoundHandle> sounds;
  std::vector<int16_t> buffer;
};

void MixFigure() {
  MixWorld mw;
  if (!mw.ok) {
    std::printf("mix: no mixer\n");
    return;
  }
  const int passes = g_quick ? 10 : 5000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < passes; ++i) mw.w.pf.audio.MixForTest(mw.buffer);
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / passes;
  const double bufferUs = 1e6 * double(kMixFrames) / kMixRate;
  g_figures.push_back({"mix 16 channels / buffer", us, "us", us / bufferUs, 0.01});
}

void BM_Mix16(benchmark::State& state) {
  MixWorld mw;
  if (!mw.ok) {
    state.SkipWithError("no mixer");
    return;
  }
  for (auto _ : state) mw.w.pf.audio.MixForTest(mw.buffer);
}
BENCHMARK(BM_Mix16)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      g_quick = true;
      continue;
    }
    args.push_back(argv[i]);
  }
  static char minTime[] = "--benchmark_min_time=0.01";
  if (g_quick) args.push_back(minTime);
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  FrameFigure("opengl");
  FrameFigure("software");
  TickFigure();
  ReplayFigure();
  MixFigure();
  std::printf("\n%-34s %12s %10s %10s  %s\n", "figure", "value", "ratio", "target", "met");
  for (const Figure& f : g_figures)
    std::printf("%-34s %9.3f %-2s %10.4f %10.4f  %s\n", f.name.c_str(), f.value, f.unit.c_str(),
                f.ratio, f.target, f.ratio <= f.target ? "yes" : "no");
  return 0;
}
