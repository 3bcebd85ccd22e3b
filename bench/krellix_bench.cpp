// Krellix's benchmarks. Each figure is a ratio measured within one run:
//   frame   busy playfield frame / background-only frame (CPU time to the present), per renderer
//   tick    a busy logic tick against 5 us; the worst tick of a seeded replay against 50 us
//   mix     mixing 16 playing channels / one output buffer's duration
// The whole-process figures (start-up, memory, pacing) come from bench/run.sh.
// --quick runs everything once, briefly, so CI keeps the benchmarks from rotting.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "shell/startup.h"
#include "support/test_world.h"

namespace {

bool g_quick = false;
std::string g_only;  // --only=<figure>: frame, tick, replay, mix, startup or pacing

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
  const int frames = g_quick ? 8 : 400;
  for (int i = 0; i < 10; ++i) fw.BusyFrame(), fw.BackgroundFrame();  // warm the textures
  // Software OpenGL draws on threads of its own, after the call that queued the work: time long
  // runs of one kind, in alternating blocks so drift in the machine's load hits both alike.
  double busy = 0, background = 0;
  const int blocks = 4;
  for (int b = 0; b < blocks; ++b) {
    double t = CpuSeconds();
    for (int i = 0; i < frames / blocks; ++i) fw.BusyFrame();
    busy += CpuSeconds() - t;
    t = CpuSeconds();
    for (int i = 0; i < frames / blocks; ++i) fw.BackgroundFrame();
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
BENCHMARK_CAPTURE(BM_FrameBusy, opengl, "opengl")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameBackground, opengl, "opengl")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameBusy, software, "software")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameBackground, software, "software")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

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
      samples.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count());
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
    w.clock.Advance(4);
    const auto start = std::chrono::steady_clock::now();
    RunTick(g);
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  return samples;
}

// The same seeded replay three times: each tick's time is its fastest of the three, so a tick
// the system happened to interrupt does not pass for slow logic.
void ReplayFigure() {
  const int64_t ticks = g_quick ? 5000 : 150000;  // 10 minutes of play
  std::vector<double> samples = ReplayTickTimes(ticks);
  const double worstOnce = *std::max_element(samples.begin(), samples.end());
  for (int run = 1; run < 3; ++run) {
    const std::vector<double> again = ReplayTickTimes(ticks);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::min(samples[i], again[i]);
  }
  const double worst = *std::max_element(samples.begin(), samples.end());
  std::sort(samples.begin(), samples.end());
  std::printf("replay: %lld ticks x 3, median %.2f us, 99.9%% %.2f us, worst %.2f us "
              "(worst of a single run, interruptions included: %.2f us)\n",
              static_cast<long long>(ticks), samples[samples.size() / 2],
              samples[samples.size() * 999 / 1000], worst, worstOnce);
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
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
      passes;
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

// --- Start-up, memory and pacing: whole processes -------------------------------------------
int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Runs in a fresh process, as the program's own main does: start-up with the intro (skipped
// after skipMs, or played whole when skipMs < 0), the first title frame, then a few seconds of
// play; prints what it measured.
int StartupChild(int64_t execNs, int64_t skipMs) {
  TempFolder folder;
  platform::PlatformOptions options;
  options.folder = folder.path();
  platform::Platform pf(options);
  Game g(pf);
  int64_t firstFlipNs = 0, lastFlipNs = 0, skipNs = 0;
  pf.display.SetFlipObserver([&] {
    lastFlipNs = MonotonicNs();
    if (firstFlipNs == 0) firstFlipNs = lastFlipNs;
  });
  int pumps = 0;
  int64_t pumpNs[2] = {0, 0};  // the last two key reads: the intro's waits poll until they end
  pf.input.SetEventSource([&](platform::Input& in) {
    ++pumps;
    pumpNs[0] = pumpNs[1];
    pumpNs[1] = MonotonicNs();
    if (skipMs >= 0 && skipNs == 0 && pumps >= 2 && firstFlipNs != 0 &&
        MonotonicNs() - firstFlipNs >= skipMs * 1000000) {
      skipNs = MonotonicNs();
      in.Feed({platform::InputEvent::kKeyDown, 32, false});
      in.Feed({platform::InputEvent::kKeyUp, 32, false});
    }
  });
  StartUp(g);
  // The intro ends with its skip, or else with the last poll of its last wait (the key read
  // after it is start-up's own flush).
  const int64_t introEndNs = skipNs != 0 ? skipNs : pumpNs[0];
  pf.input.SetEventSource(nullptr);
  Render(g);
  const int64_t titleNs = lastFlipNs;

  // A few seconds of the title and of play, then the peak resident memory of the whole run.
  for (int i = 0; i < 100; ++i) RunFrame(g);
  pf.input.Feed({platform::InputEvent::kKeyDown, 32, false});
  pf.input.Feed({platform::InputEvent::kKeyUp, 32, false});
  for (int i = 0; i < 200; ++i) RunFrame(g);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // What of it is the process's own memory, and what is shared code mapped from libraries.
  double anonymousKb = 0, fileKb = 0;
  if (FILE* f = std::fopen("/proc/self/smaps_rollup", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      double kb = 0;
      if (std::sscanf(line, "Anonymous: %lf", &kb) == 1) anonymousKb = kb;
      if (std::sscanf(line, "Rss: %lf", &kb) == 1) fileKb += kb;
    }
    std::fclose(f);
  }
  fileKb -= anonymousKb;
  std::printf(
      "first_frame_ms %.1f\nintro_to_title_ms %.1f\npeak_rss_mb %.1f\nanonymous_mb %.1f\n"
      "mapped_mb %.1f\n",
      double(firstFlipNs - execNs) / 1e6, double(titleNs - introEndNs) / 1e6,
      double(usage.ru_maxrss) / 1024.0, anonymousKb / 1024.0, fileKb / 1024.0);
  std::fflush(stdout);
  std::_Exit(0);  // as the game ends: no need to unwind
}

std::map<std::string, double> RunStartupChild(int64_t skipMs, const char* renderer = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    if (renderer) setenv("SDL_RENDER_DRIVER", renderer, 1);
    const std::string exec = std::to_string(MonotonicNs());
    const std::string skip = std::to_string(skipMs);
    execl("/proc/self/exe", "krellix_bench", "--startup-child", exec.c_str(), skip.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  std::map<std::string, double> values;
  char key[64];
  double value;
  for (const char* p = out.c_str(); std::sscanf(p, "%63s %lf", key, &value) == 2;) {
    values[key] = value;
    p = std::strchr(p, '\n');
    if (!p) break;
    ++p;
  }
  return values;
}

// One full decode of the music, for scale (in this process, so it weighs on no figure).
double DecodeMusicMs() {
  TestWorld w;
  const auto bytes = w.pf.assets.Find("music/thefly.ogg");
  const int64_t start = MonotonicNs();
  auto pcm = platform::DecodeOgg(*bytes);
  return double(MonotonicNs() - start) / 1e6;
}

void StartupFigures() {
  const double decodeMs = DecodeMusicMs();
  for (const int64_t skip : {int64_t(0), int64_t(1000), int64_t(-1)}) {
    if (g_quick && skip < 0) continue;  // the whole intro lasts 14 s
    auto v = RunStartupChild(skip);
    if (v.empty()) {
      std::printf("start-up: the child run failed\n");
      return;
    }
    const std::string how = skip < 0    ? "whole intro"
                            : skip == 0 ? "intro skipped at once"
                                        : "intro skipped at 1 s";
    std::printf(
        "start-up (%s): first frame %.1f ms, intro end to title %.1f ms, one decode %.1f ms, "
        "peak RSS %.1f MB (now %.1f MB own, %.1f MB mapped from files)\n",
        how.c_str(), v["first_frame_ms"], v["intro_to_title_ms"], decodeMs, v["peak_rss_mb"],
        v["anonymous_mb"], v["mapped_mb"]);
    g_figures.push_back({"intro end to title / decode, " + how, v["intro_to_title_ms"], "ms",
                         v["intro_to_title_ms"] / decodeMs, 0.2});
    if (skip == 1000) {
      g_figures.push_back({"first intro frame / 150 ms", v["first_frame_ms"], "ms",
                           v["first_frame_ms"] / 150.0, 1.0});
      g_figures.push_back(
          {"peak resident memory / 100 MB", v["peak_rss_mb"], "MB", v["peak_rss_mb"] / 100.0, 1.0});
    }
  }
  // The same run on the software renderer: what the game itself holds, without Mesa's
  // software OpenGL and its compiler.
  auto soft = RunStartupChild(1000, "software");
  if (!soft.empty()) {
    std::printf("start-up (software renderer): peak RSS %.1f MB\n", soft["peak_rss_mb"]);
    g_figures.push_back({"peak memory / 100 MB, software", soft["peak_rss_mb"], "MB",
                         soft["peak_rss_mb"] / 100.0, 1.0});
  }
}

// Timer pacing at 75 Hz on a display that does not run at 75 Hz (no vertical sync).
void PacingFigure() {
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
  const int frames = g_quick ? 30 : 75 * 20;
  for (int i = 0; i <= frames; ++i) pf.display.Flip(-1);
  std::sort(intervals.begin(), intervals.end());
  const double median = intervals[intervals.size() / 2];
  const double p95 = intervals[intervals.size() * 95 / 100];
  const double period = 1000.0 / 75.0;
  std::printf("pacing: %zu intervals, median %.3f ms, 95%% %.3f ms (period %.3f ms)\n",
              intervals.size(), median, p95, period);
  g_figures.push_back({"pacing median off by / 0.2 ms", std::abs(median - period), "ms",
                       std::abs(median - period) / 0.2, 1.0});
  g_figures.push_back({"pacing 95% off by / 1 ms", std::abs(p95 - period), "ms",
                       std::abs(p95 - period) / 1.0, 1.0});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--startup-child") == 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return StartupChild(std::atoll(argv[2]), std::atoll(argv[3]));
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      g_quick = true;
      continue;
    }
    if (std::strncmp(argv[i], "--only=", 7) == 0) {
      g_only = argv[i] + 7;
      continue;
    }
    args.push_back(argv[i]);
  }
  static char minTime[] = "--benchmark_min_time=0.01";
  if (g_quick) args.push_back(minTime);
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  if (g_only.empty()) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  auto wanted = [](const char* figure) { return g_only.empty() || g_only == figure; };
  if (wanted("frame")) {
    FrameFigure("opengl");
    FrameFigure("software");
  }
  if (wanted("tick")) TickFigure();
  if (wanted("replay")) ReplayFigure();
  if (wanted("mix")) MixFigure();
  if (wanted("startup")) StartupFigures();
  if (wanted("pacing")) PacingFigure();
  std::printf("\n%-34s %12s %10s %10s  %s\n", "figure", "value", "ratio", "target", "met");
  for (const Figure& f : g_figures)
    std::printf("%-34s %9.3f %-2s %10.4f %10.4f  %s\n", f.name.c_str(), f.value, f.unit.c_str(),
                f.ratio, f.target, f.ratio <= f.target ? "yes" : "no");
  return 0;
}
