// Frame cost: CPU time of the whole process (the renderer's own threads included) to compose and
// present a busy playfield frame, against a frame that draws only the background; and a frame of
// the intro's cross-fade against the busy playfield frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "bench.h"
#include "busy_world.h"
#include "platform/display/cpu_canvas.h"
#include "platform/display/scaled_output.h"
#include "platform/display/sdl_internals.h"
#include "presentation/font.h"
#include "presentation/graphics.h"
#include "presentation/intro.h"
#include "presentation/render.h"
#include "support/test_world.h"

namespace bench {
namespace {

struct FrameWorld {
  // windowW x windowH: the size of the window the canvas is shown in (0: as the display makes
  // it, the canvas size on the offscreen driver).
  explicit FrameWorld(const char* renderer, int windowW = 0, int windowH = 0)
      : w(TestWorldOptions{.video = true}) {
    setenv("SDL_RENDER_DRIVER", renderer, 1);
    ok = w.pf.display.Graphics(1024, 768, 32, 0, 0) && LoadAllImages(w.g);
    unsetenv("SDL_RENDER_DRIVER");
    if (!ok) return;
    if (windowW > 0) {
      SDL_Window* window = w.pf.display.internals()->window;
      SDL_SetWindowFullscreen(window, 0);
      SDL_SetWindowSize(window, windowW, windowH);
      SDL_PumpEvents();
    }
    MeasureFont(w.g);
    MakeBusyPlayfield(w.g);
  }
  void BusyFrame() {
    ComposeFrame(w.g);
    w.pf.display.Flip(0);
  }
  // The intro's first cross-fade at fade value a, shown at once as the intro shows it.
  void FadeFrame(double a) {
    DrawCrossFade(w.g, w.g.images.imgPresents, w.g.images.imgLogoLge, a);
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
BENCHMARK_CAPTURE(BM_FrameBusy, cpu_canvas_size, "cpu")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameBackground, cpu_canvas_size, "cpu")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameBackground, software, "software")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The CPU canvas's one full-window pass: the canvas scaled into the letterbox of a screen
// (1440 x 1080 of 1920 x 1080, 2880 x 2160 of 3840 x 2160), bilinear, whole on one thread;
// and as the display does it, on the threads it takes for that size, whole and with a third
// of the tiles changed.
void ScaleFigure(Run& run, int32_t screenW, int32_t screenH) {
  platform::CpuCanvas canvas(1024, 768);
  const int32_t w = screenH * 4 / 3, x = (screenW - w) / 2;
  std::vector<uint32_t> window(size_t(screenW) * size_t(screenH));
  pixman_image_t* output =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, screenW, screenH, window.data(), screenW * 4);
  const int passes = run.quick ? 3 : 60;
  auto time = [&](auto&& pass) {
    pass();
    const double cpu = CpuSeconds();
    const int64_t wall = MonotonicNs();
    for (int i = 0; i < passes; ++i) pass();
    return std::pair{(CpuSeconds() - cpu) / passes * 1e3,
                     double(MonotonicNs() - wall) / passes / 1e6};
  };
  const auto [whole, wholeWall] = time([&] { canvas.ScaleInto(output, x, 0, w, screenH); });
  const int32_t threads = platform::ScaleThreadsFor(
      int64_t{w} * screenH, static_cast<int32_t>(platform::HelperThreads()));
  std::unique_ptr<platform::WorkCrew> crew =
      threads > 1 ? std::make_unique<platform::WorkCrew>(threads - 1) : nullptr;
  platform::ScaledOutput tiles(output, {x, 0, w, screenH}, 1024, 768,
                               platform::CpuCanvas::kTileSize);
  const auto [all, allWall] = time([&] {
    tiles.Invalidate();
    tiles.Redraw(canvas, crew.get());
  });
  platform::TileChanges third{32, 24, std::vector<uint8_t>(32 * 24)};
  for (size_t i = 0; i < third.changed.size(); ++i) third.changed[i] = (i * 7919 % 3) == 0;
  const auto [part, partWall] = time([&] {
    tiles.Note(third);
    tiles.Redraw(canvas, crew.get());
  });
  pixman_image_unref(output);
  std::printf(
      "frame/cpu: scaling the canvas to %d x %d: whole on one thread %.3f ms; on %d threads "
      "whole %.3f ms CPU (%.3f ms wall), a third of the tiles %.3f ms CPU (%.3f ms wall)\n",
      w, screenH, whole, threads, all, allWall, part, partWall);
  (void)wholeWall;
}

void FrameFigure(Run& run, const char* renderer, int windowW = 0, int windowH = 0) {
  FrameWorld fw(renderer, windowW, windowH);
  if (!fw.ok) {
    std::printf("frame/%s: renderer not available\n", renderer);
    return;
  }
  const int frames = run.quick ? 8 : 400;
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
  const std::string name =
      std::string(renderer) +
      (windowW > 0 ? " " + std::to_string(windowW) + "x" + std::to_string(windowH) : "");
  run.Add({"frame busy/background, " + name, busy * 1e3, "ms", busy / background, 1.25});
  std::printf("frame/%s: busy %.3f ms, background %.3f ms (CPU time per frame)\n", name.c_str(),
              busy * 1e3, background * 1e3);
}

// A cross-fade's frame (drawn and shown, without the intro's 10 ms pause) against a busy
// playfield frame: wall time, which is what lengthens the fade, and CPU time.
void FadeFigure(Run& run, const char* renderer, int windowW = 0, int windowH = 0) {
  FrameWorld fw(renderer, windowW, windowH);
  const std::string name =
      std::string(renderer) +
      (windowW > 0 ? " " + std::to_string(windowW) + "x" + std::to_string(windowH) : "");
  if (!fw.ok) {
    std::printf("fade/%s: renderer not available\n", name.c_str());
    return;
  }
  const int frames = run.quick ? 8 : 404;
  double a = 1.0;
  auto fade = [&] {
    fw.FadeFrame(a);
    a -= 0.01f;
    if (a <= 0.0) a = 1.0;
  };
  for (int i = 0; i < 10; ++i) fade(), fw.BusyFrame();  // warm the textures
  double fadeCpu = 0, busyCpu = 0, fadeWall = 0, busyWall = 0;
  const int blocks = 4;
  for (int b = 0; b < blocks; ++b) {
    double t = CpuSeconds();
    int64_t ns = MonotonicNs();
    for (int i = 0; i < frames / blocks; ++i) fade();
    fadeCpu += CpuSeconds() - t;
    fadeWall += double(MonotonicNs() - ns) * 1e-9;
    t = CpuSeconds();
    ns = MonotonicNs();
    for (int i = 0; i < frames / blocks; ++i) fw.BusyFrame();
    busyCpu += CpuSeconds() - t;
    busyWall += double(MonotonicNs() - ns) * 1e-9;
  }
  for (double* v : {&fadeCpu, &busyCpu, &fadeWall, &busyWall}) *v = *v / frames * 1e3;
  run.Add({"fade frame/busy frame, " + name, fadeWall, "ms", fadeWall / busyWall, 1.1});
  std::printf(
      "fade/%s: fade frame %.3f ms wall, %.3f ms CPU; busy frame %.3f ms wall, %.3f ms CPU\n",
      name.c_str(), fadeWall, fadeCpu, busyWall, busyCpu);
}

void FadeFigures(Run& run) {
  FadeFigure(run, "cpu");
  FadeFigure(run, "cpu", 1920, 1080);
  FadeFigure(run, "opengl");
  FadeFigure(run, "opengl", 1920, 1080);
}

void FrameFigures(Run& run) {
  FrameFigure(run, "opengl");
  FrameFigure(run, "software");
  // The CPU canvas at the canvas size (two full-canvas copies and the sprites), and in a window
  // of a 1920 x 1080 desktop as the game shows it there (the scaling pass included).
  FrameFigure(run, "cpu");
  FrameFigure(run, "cpu", 1920, 1080);
  ScaleFigure(run, 1920, 1080);
  ScaleFigure(run, 3840, 2160);
}

}  // namespace bench
