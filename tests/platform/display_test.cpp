// The display on SDL's offscreen driver: opening and its failures, the mode list, the canvas
// letterboxed on the window, the exit cleanup, and the frame pacing (its schedule exactly on
// made-up times, the real thing only measured and held to "never faster").
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/frame_pacer.h"
#include "platform/display/sdl_internals.h"
#include "platform/platform.h"
#include "platform/system/fatal.h"
#include "support/drawing_path.h"

namespace platform {
namespace {

PlatformOptions VideoOnly() {
  PlatformOptions options;
  options.openAudio = false;
  return options;
}

// Sets an environment variable for one scope (SDL reads these when its video starts).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Runs frames of the given work on a timer-paced pacer: each frame's work starts when the wait
// after the last present ends, and is shown when both the work and the wait before the present
// are done. When each frame was shown, and when its work began.
struct PacedFrames {
  std::vector<int64_t> shown, began;
};
PacedFrames RunPaced(FramePacer& pacer, int64_t now, const std::vector<int64_t>& works) {
  PacedFrames frames;
  for (int64_t work : works) {
    frames.began.push_back(now);
    now += work;
    now = std::max(now, pacer.BeforePresent(now));
    frames.shown.push_back(now);
    now = std::max(now, pacer.AfterPresent(now));
  }
  return frames;
}

TEST(FramePacer, TimerKeepsADeadlineScheduleAndNeverRushes) {
  FramePacer pacer;
  pacer.Start(75, false);
  EXPECT_EQ(pacer.periodUs(), 13334);  // rounded up, never faster than 75 a second
  // Frames that take 2 ms, then one of 20 ms, then 2 ms again, then one very late.
  const PacedFrames f = RunPaced(pacer, 1000, {2000, 2000, 2000, 20000, 2000, 2000, 50000, 2000});
  const int64_t p = 13334;
  // On the schedule from the first frame, each frame's work begun the lead (its 2 ms and half
  // a millisecond) before its deadline; a frame more than a period late starts a new one.
  const int64_t lead = 2500, late = 3000 - lead + 20000;
  const std::vector<int64_t> expected = {3000,
                                         3000 + p,
                                         3000 + 2 * p,
                                         3 * p + late,
                                         4 * p + late,
                                         5 * p + late,
                                         6 * p + late - lead + 50000,
                                         7 * p + late - lead + 50000};
  EXPECT_EQ(f.shown, expected);
}

TEST(FramePacer, TimerWaitsBeforeAFrameIsMadeNotBeforeItIsShown) {
  FramePacer pacer;
  pacer.Start(60, false);
  const int64_t p = pacer.periodUs();
  // Work of 3 to 4 ms a frame, and now and then a frame the system held up for 9 ms.
  std::vector<int64_t> works;
  for (int i = 0; i < 60; ++i) works.push_back(i % 20 == 7 ? 9000 : 3000 + (i % 3) * 500);
  const PacedFrames f = RunPaced(pacer, 0, works);
  // The lead: the usual work (3.5 ms, the middle of the last frames') and half a millisecond.
  const int64_t lead = 4000;
  // From the frame whose lead follows a full record of frames before it:
  for (size_t i = 17; i < works.size(); ++i) {
    // Every frame on the beat; one that ran over the lead is late by what it ran over, and
    // the next is on the beat again...
    const int64_t over = std::max<int64_t>(0, works[i] - lead);
    EXPECT_EQ(f.shown[i], f.shown[16] + int64_t(i - 16) * p + over) << i;
    // ...its work begun no earlier than the lead before it is shown: the wait is spent before
    // the keys are read, not after the frame is made.
    if (over == 0) {
      EXPECT_LE(f.shown[i] - f.began[i], lead) << i;
    }
  }
  EXPECT_EQ(pacer.LeadUs(), lead);
}

TEST(FramePacer, VsyncThatHoldsIsLeftAlone) {
  FramePacer pacer;
  pacer.Start(60, true);
  int64_t now = 0;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(pacer.BeforePresent(now), now);
    now = (i + 1) * 16667;  // the present comes back at the next refresh
    EXPECT_EQ(pacer.AfterPresent(now), now);
  }
  // A missed refresh is fine too: it is never early.
  now += 2 * 16667;
  EXPECT_EQ(pacer.AfterPresent(now), now);
  EXPECT_TRUE(pacer.vsync());
}

TEST(FramePacer, VsyncThatReturnsAtOnceIsWaitedOutThenReplaced) {
  FramePacer pacer;
  pacer.Start(60, true);
  const int64_t p = pacer.periodUs();
  int64_t now = 5000;
  std::vector<int64_t> shown;
  for (int i = 0; i < 6; ++i) {
    now = std::max(now, pacer.BeforePresent(now));
    now += 100;  // the present does not wait
    now = std::max(now, pacer.AfterPresent(now));
    shown.push_back(now);
    now += 1000;  // the next frame's drawing
  }
  // The first present sets the beat; each early one is held to a full period; after three in
  // a row the timer takes over on the same beat.
  EXPECT_FALSE(pacer.vsync());
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i] - shown[i - 1], p) << i;
  EXPECT_EQ(shown[3], shown[0] + 3 * p);
}

TEST(Letterbox, KeepsTheAspectWithBarsOnTheLongSide) {
  struct Case {
    int32_t w, h;
    SDL_Rect expected;
  };
  for (const Case& c : {Case{1024, 768, {0, 0, 1024, 768}},
                        {1920, 1080, {240, 0, 1440, 1080}},
                        {1280, 1024, {0, 32, 1280, 960}},
                        {800, 600, {0, 0, 800, 600}},
                        {1000, 1000, {0, 125, 1000, 750}},
                        {2560, 1080, {560, 0, 1440, 1080}},
                        {1366, 768, {171, 0, 1024, 768}},
                        {0, 768, {0, 0, 0, 0}}}) {
    const SDL_Rect r = LetterboxRect(c.w, c.h, 1024, 768);
    EXPECT_TRUE(r.x == c.expected.x && r.y == c.expected.y && r.w == c.expected.w &&
                r.h == c.expected.h)
        << c.w << "x" << c.h << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

TEST(Display, OpensOnTheOffscreenDriverWithTheCanvasInItsModeList) {
  NameDrawingPath("");  // the display's own choice, whatever the environment names
  Platform pf(VideoOnly());
  Display& display = pf.display;
  EXPECT_FALSE(display.IsOpen());
  // The offscreen desktop is 24-bit colour in 32-bit pixels: a 32-bit mode.
  ASSERT_GE(display.CountGraphicsModes(), 1);
  EXPECT_TRUE(display.GraphicsModeExists(1024, 768, 32, 0));
  EXPECT_FALSE(display.GraphicsModeExists(1024, 768, 16, 0));
  int32_t w = 0, h = 0, d = 0, hz = 0;
  for (int32_t i = 0; i < display.CountGraphicsModes(); ++i) {
    ASSERT_TRUE(display.GetGraphicsMode(i, w, h, d, hz));
    EXPECT_GT(w, 0);
    EXPECT_GT(d, 0);
  }
  EXPECT_FALSE(display.GetGraphicsMode(display.CountGraphicsModes(), w, h, d, hz));
  EXPECT_FALSE(display.GetGraphicsMode(-1, w, h, d, hz));

  ASSERT_TRUE(display.Graphics(1024, 768, 32, 0, 0)) << display.LastError();
  EXPECT_TRUE(display.IsOpen());
  // OpenGL only where a GPU can run it; here OpenGL could only be Mesa's software rasteriser.
  EXPECT_EQ(display.internals()->rendererName, HasGpuDevice() ? "opengl" : "cpu");
  EXPECT_EQ(SDL_GetWindowTitle(display.internals()->window), std::string("Krellix"));
  EXPECT_NE(SDL_GetWindowFlags(display.internals()->window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  // The offscreen display states no rate: its own rate is taken as 60, kept by the timer.
  EXPECT_EQ(display.PacedHertz(), 60);
  EXPECT_FALSE(display.UsesVsync());
  display.HideMouse();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST(Display, AGivenModeListStandsInForTheDesktops) {
  PlatformOptions options = VideoOnly();
  options.modes = {{{1024, 768, 16, 60}, {1024, 768, 16, 85}}};
  Platform pf(options);
  Display& display = pf.display;
  EXPECT_EQ(display.CountGraphicsModes(), 2);
  EXPECT_TRUE(display.GraphicsModeExists(1024, 768, 16, 85));
  EXPECT_FALSE(display.GraphicsModeExists(1024, 768, 16, 75));
  EXPECT_FALSE(display.GraphicsModeExists(1024, 768, 32, 0));
}

// Opens the display on the drawing path named, then makes its window 1280 x 720, windowed.
DisplayInternals* OpenOnAWideWindow(Platform& pf, const char* path) {
  NameDrawingPath(path);
  if (!pf.display.Graphics(1024, 768, 32, 0, 0)) return nullptr;
  DisplayInternals& in = *pf.display.internals();
  SDL_SetWindowFullscreen(in.window, 0);
  SDL_SetWindowSize(in.window, 1280, 720);
  SDL_PumpEvents();
  return &in;
}

void OpenOnTheCpuCanvas(Platform& pf) {
  NameDrawingPath("cpu");
  ASSERT_TRUE(pf.display.Graphics(1024, 768, 32, 0, 0)) << pf.display.LastError();
  ASSERT_EQ(pf.display.internals()->rendererName, "cpu");
}

// The CPU canvas scales and sends only what changed since the last frame shown, and all of it
// when the window system lost the window's pixels; frame after frame the window holds what a
// whole pass would make of the canvas, bars included: cleared, drawn over, scaled up and down
// and at the canvas size, sprites at fractions and over the edges.
TEST(Display, CpuCanvasShowsWhatChangedAsAWholePassWould) {
  Platform pf(VideoOnly());
  ASSERT_NO_FATAL_FAILURE(OpenOnTheCpuCanvas(pf));
  DisplayInternals& in = *pf.display.internals();
  Picture back, spot;
  back.width = 1024, back.height = 768, back.hasAlpha = false;
  for (uint32_t y = 0; y < 768; ++y)
    for (uint32_t x = 0; x < 1024; ++x) back.pixels.push_back(0xFF000000u | x << 12 | y << 2);
  spot.width = 40, spot.height = 30, spot.hasAlpha = true;
  for (uint32_t y = 0; y < 30; ++y)
    for (uint32_t x = 0; x < 40; ++x) spot.pixels.push_back((x * 6) << 24 | 0xFFC040u | y << 3);
  auto background = ImageFromPicture(back, 1024, 768, 0, 1, 0);
  auto sprite = ImageFromPicture(spot, 40, 30, 0, 1, kDefaultImageFlags);
  Draw& draw = pf.draw;
  auto at = [&](float x, float y, float scale, float alpha) {
    draw.SetScale(scale, scale);
    draw.SetAlpha(alpha);
    draw.DrawImage(*sprite, x, y, 0);
    draw.SetScale(1, 1);
    draw.SetAlpha(1);
  };
  const std::vector<std::pair<const char*, std::function<void()>>> frames = {
      {"the background and sprites",
       [&] {
         draw.SetBlend(kSolidBlend);
         draw.DrawImage(*background, 0, 0, 0);
         draw.SetBlend(kAlphaBlend);
         at(100.5f, 100.25f, 2.5f, 1);
         at(-12, 740, 1, 1);
         at(1000, -7.5f, 1, 0.5f);
       }},
      {"cleared, two sprites",
       [&] {
         draw.Cls();
         at(300, 200, 1, 0.5f);
         at(500.75f, 600, 1.5f, 1);
       }},
      {"cleared, one sprite elsewhere",
       [&] {
         draw.Cls();
         at(700, 100, 1, 1);
       }},
      {"drawn over without a clear", [&] { at(100, 700.5f, 0.5f, 1); }},
      {"nothing drawn", [] {}},
      {"cleared only", [&] { draw.Cls(); }},
      {"the window's pixels lost, then exposed",
       [&] {
         // Offscreen, the surface is the window: the canvas's part of it lost.
         SDL_Surface* surface = SDL_GetWindowSurface(in.window);
         const SDL_Rect canvas = LetterboxRect(surface->w, surface->h, 1024, 768);
         SDL_FillRect(surface, &canvas, 0xFFFFFFu);
         SDL_Event exposed{};
         exposed.type = SDL_WINDOWEVENT;
         exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
         exposed.window.windowID = SDL_GetWindowID(in.window);
         SDL_PushEvent(&exposed);
       }},
  };
  for (auto [w, h] : {std::pair{0, 0}, {1920, 1080}, {800, 600}}) {
    if (w > 0) {
      SDL_SetWindowFullscreen(in.window, 0);
      SDL_SetWindowSize(in.window, w, h);
      SDL_PumpEvents();
    }
    for (const auto& [what, drawFrame] : frames) {
      SCOPED_TRACE(::testing::Message() << what << " in a window " << w << " x " << h);
      drawFrame();
      pf.display.Flip(0);
      SDL_Surface* surface = SDL_GetWindowSurface(in.window);
      ASSERT_NE(surface, nullptr);
      ASSERT_EQ(surface->format->format, SDL_PIXELFORMAT_RGB888);
      std::vector<uint32_t> whole(static_cast<size_t>(surface->w) * surface->h, 0);
      pixman_image_t* pass = pixman_image_create_bits(PIXMAN_x8r8g8b8, surface->w, surface->h,
                                                      whole.data(), surface->w * 4);
      const SDL_Rect dst = LetterboxRect(surface->w, surface->h, 1024, 768);
      in.cpu->ScaleInto(pass, dst.x, dst.y, dst.w, dst.h);
      pixman_image_unref(pass);
      int64_t differ = 0;
      for (int32_t y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int32_t x = 0; x < surface->w; ++x)
          differ += ((row[x] ^ whole[static_cast<size_t>(y) * surface->w + x]) & 0xFFFFFF) != 0;
      }
      EXPECT_EQ(differ, 0);
    }
    const std::vector<uint32_t> canvas = draw.ReadCanvas();
    EXPECT_TRUE(
        std::all_of(canvas.begin(), canvas.end(), [](uint32_t p) { return p == 0xFF000000u; }));
  }
}

// On the software renderer: the offscreen driver's OpenGL surface keeps the size the window
// was made with, so only the software renderer shows a resized window. The composing is the
// same code on both.
TEST(Display, CanvasIsLetterboxedOnAWideWindow) {
  Platform pf(VideoOnly());
  DisplayInternals* opened = OpenOnAWideWindow(pf, "software");
  ASSERT_NE(opened, nullptr) << pf.display.LastError();
  DisplayInternals& in = *opened;
  int outW = 0, outH = 0;
  SDL_SetRenderTarget(in.renderer, nullptr);
  SDL_GetRendererOutputSize(in.renderer, &outW, &outH);
  SDL_SetRenderTarget(in.renderer, in.canvas);
  ASSERT_EQ(outW, 1280);
  ASSERT_EQ(outH, 720);

  // A white canvas with a red top-left pixel.
  Picture white;
  white.width = 1024;
  white.height = 768;
  white.hasAlpha = true;
  white.pixels.assign(1024 * 768, 0xFFFFFFFF);
  white.pixels[0] = 0xFFFF0000;
  auto image = ImageFromPicture(white, 1024, 768, 0, 1, 0);
  pf.draw.DrawImage(*image, 0, 0, 0);
  pf.display.Flip(0);  // the real way through, then once more to read it before it is shown
  ComposeWindow(in);
  std::vector<uint32_t> window(1280 * 720);
  ASSERT_EQ(
      SDL_RenderReadPixels(in.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, window.data(), 1280 * 4),
      0);
  SDL_SetRenderTarget(in.renderer, in.canvas);
  // 960 x 720 in the middle, bars of 160 on either side.
  auto at = [&](int32_t x, int32_t y) { return window[y * 1280 + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(0, 360), 0u);
  EXPECT_EQ(at(159, 719), 0u);
  EXPECT_EQ(at(1120, 0), 0u);
  EXPECT_EQ(at(1279, 360), 0u);
  EXPECT_EQ(at(161, 1), 0xFFFFFFu);
  EXPECT_EQ(at(640, 360), 0xFFFFFFu);
  EXPECT_EQ(at(1118, 718), 0xFFFFFFu);
  EXPECT_EQ(at(160, 0) >> 16, 0xFFu);
  // Drawing still goes to the canvas afterwards.
  pf.draw.Cls();
  EXPECT_EQ(pf.draw.ReadCanvas()[0], 0xFF000000u);
}

// The CPU canvas is scaled into the window's own pixels, bilinear, into the same letterbox.
TEST(Display, CpuCanvasIsLetterboxedOnAWideWindow) {
  Platform pf(VideoOnly());
  DisplayInternals* opened = OpenOnAWideWindow(pf, "cpu");
  ASSERT_NE(opened, nullptr) << pf.display.LastError();
  DisplayInternals& in = *opened;
  ASSERT_EQ(in.rendererName, "cpu");
  // White left of x = 100, black from there, with a red top-left pixel.
  Picture picture;
  picture.width = 1024;
  picture.height = 768;
  picture.hasAlpha = false;
  for (int32_t y = 0; y < 768; ++y)
    for (int32_t x = 0; x < 1024; ++x) picture.pixels.push_back(x < 100 ? 0xFFFFFFFF : 0xFF000000);
  picture.pixels[0] = 0xFFFF0000;
  auto image = ImageFromPicture(picture, 1024, 768, 0, 1, 0);
  pf.draw.SetBlend(kSolidBlend);
  pf.draw.DrawImage(*image, 0, 0, 0);
  pf.draw.SetBlend(kAlphaBlend);
  pf.display.Flip(0);
  SDL_Surface* surface = SDL_GetWindowSurface(in.window);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 1280);
  ASSERT_EQ(surface->h, 720);
  auto at = [&](int32_t x, int32_t y) {
    uint8_t r = 0, g = 0, b = 0;
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    SDL_GetRGB(reinterpret_cast<const uint32_t*>(row)[x], surface->format, &r, &g, &b);
    return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
  };
  // 960 x 720 in the middle, bars of 160 on either side.
  for (auto [x, y] : {std::pair{0, 360}, {159, 719}, {1279, 360}, {1200, 10}})
    EXPECT_EQ(at(x, y), 0u) << x << "," << y;
  EXPECT_EQ(at(160, 0) >> 16, 0xFFu);
  EXPECT_EQ(at(200, 360), 0xFFFFFFu);
  EXPECT_EQ(at(400, 360), 0u);
  // The edge between white and black is filtered: a grey step between the two.
  int32_t greys = 0;
  for (int32_t x = 240; x < 270; ++x) greys += at(x, 300) != 0 && at(x, 300) != 0xFFFFFFu;
  EXPECT_GE(greys, 1);
  EXPECT_LE(greys, 2);
  pf.draw.Cls();
  EXPECT_EQ(pf.draw.ReadCanvas()[0], 0xFF000000u);
}

// What the window system uncovers (a mode change, a window that was over it) may hold anything:
// the next frame sends the whole window again, bars black, and only then the canvas alone.
TEST(Display, CpuBarsAreBlackAgainAfterTheWindowIsUncovered) {
  Platform pf(VideoOnly());
  DisplayInternals* opened = OpenOnAWideWindow(pf, "cpu");
  ASSERT_NE(opened, nullptr) << pf.display.LastError();
  DisplayInternals& in = *opened;
  pf.display.Flip(0);
  SDL_Surface* surface = SDL_GetWindowSurface(in.window);
  ASSERT_NE(surface, nullptr);
  auto bar = [&] {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + 360 * surface->pitch;
    return reinterpret_cast<const uint32_t*>(row)[10] & 0xFFFFFFu;
  };
  auto scribble = [&] {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
  };
  ASSERT_EQ(bar(), 0u);
  struct Case {
    Uint8 event;
    bool sentAgain;
  };
  for (const Case& c : {Case{SDL_WINDOWEVENT_MOVED, false},
                        {SDL_WINDOWEVENT_EXPOSED, true},
                        {SDL_WINDOWEVENT_SIZE_CHANGED, true},
                        {SDL_WINDOWEVENT_RESTORED, true}}) {
    scribble();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(in.window);
    e.window.event = c.event;
    SDL_PushEvent(&e);
    SDL_PumpEvents();
    pf.display.Flip(0);
    EXPECT_EQ(bar(), c.sentAgain ? 0u : 0xFFFFFFu) << int{c.event};
    scribble();
    pf.display.Flip(0);
    EXPECT_EQ(bar(), 0xFFFFFFu) << "sent again once only, after " << int{c.event};
  }
}

TEST(Display, DrawingPathsTriedInOrder) {
  using Paths = std::vector<std::string>;
  // After the CPU canvas, every renderer of SDL's that might still draw, one try each.
  EXPECT_EQ(DrawingPaths(nullptr, true), (Paths{"opengl", "cpu", "opengles2", "software"}));
  EXPECT_EQ(DrawingPaths("", false), (Paths{"cpu", "opengl", "opengles2", "software"}));
  EXPECT_EQ(DrawingPaths("software", false), (Paths{"software", "cpu", "opengl", "opengles2"}));
  EXPECT_EQ(DrawingPaths("opengl", false), (Paths{"opengl", "cpu", "opengles2", "software"}));
  EXPECT_EQ(DrawingPaths("cpu", true), (Paths{"cpu", "opengl", "opengles2", "software"}));
  for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
                           "Software Rasterizer swrast", "GDI Generic"})
    EXPECT_TRUE(IsSoftwareRasteriser(name)) << name;
  for (const char* name : {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                           "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", ""})
    EXPECT_FALSE(IsSoftwareRasteriser(name)) << name;
}

TEST(Display, FailsCleanlyWithoutAVideoDriver) {
  ScopedEnv driver("SDL_VIDEODRIVER", "krellix-no-such-driver");
  Platform pf(VideoOnly());
  EXPECT_FALSE(pf.sdl.video);
  EXPECT_FALSE(pf.display.Graphics(1024, 768, 32, 0, 0));
  EXPECT_FALSE(pf.display.IsOpen());
  EXPECT_NE(pf.display.LastError().find("no video device"), std::string::npos)
      << pf.display.LastError();
  EXPECT_NE(pf.display.LastError().find("krellix-no-such-driver"), std::string::npos)
      << pf.display.LastError();
  // The mode list still offers the canvas, so start-up reaches the message above.
  EXPECT_TRUE(pf.display.GraphicsModeExists(1024, 768, 32, 0));
  pf.display.HideMouse();
  pf.display.Flip(-1);
}

// Without OpenGL the CPU canvas draws, whatever was asked for; SDL's software renderer, when
// asked for, shows its pixels without OpenGL too.
TEST(Display, DrawsWithoutOpenGl) {
  ScopedEnv egl("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so");
  ScopedEnv gl("SDL_VIDEO_GL_DRIVER", "/nonexistent/libGL.so");
  for (auto [asked, taken] : {std::pair{"krellix-no-such-renderer", "cpu"},
                              {"opengl", "cpu"},
                              {"software", "software"}}) {
    Platform pf(VideoOnly());
    NameDrawingPath(asked);
    ASSERT_TRUE(pf.display.Graphics(1024, 768, 32, 0, 0)) << pf.display.LastError();
    EXPECT_EQ(pf.display.internals()->rendererName, taken) << asked;
    pf.display.Flip(0);
  }
}

TEST(Display, FlipIsNeverFasterThanTheChosenRate) {
  Platform pf(VideoOnly());
  ASSERT_TRUE(pf.display.Graphics(1024, 768, 32, 50, 0)) << pf.display.LastError();
  EXPECT_EQ(pf.display.PacedHertz(), 50);
  // The first flip starts the beat at once; 25 more come no sooner than 25 periods later.
  constexpr int kFrames = 25;
  const int64_t start = pf.clock.MicroSecs();
  for (int i = 0; i <= kFrames; ++i) pf.display.Flip(-1);
  const int64_t took = pf.clock.MicroSecs() - start;
  std::cout << "[ measured ] " << kFrames << " paced flips at 50 Hz: mean "
            << static_cast<double>(took) / kFrames / 1000.0 << " ms a frame\n";
  EXPECT_GE(took, kFrames * 20000 - 500);
}

// The offscreen display states no rate; here it is paced by vertical sync as one that does.
TEST(Display, AFrameShownAtOnceDoesNotWaitForVerticalSync) {
  Platform pf(VideoOnly());
  NameDrawingPath("opengl");  // a renderer whose presents can wait
  ASSERT_TRUE(pf.display.Graphics(1024, 768, 32, 0, 0)) << pf.display.LastError();
  DisplayInternals& in = *pf.display.internals();
  ASSERT_EQ(SDL_RenderSetVSync(in.renderer, 1), 0);
  in.presentWaits = true;
  in.vsync = true;
  in.pacer.Start(60, true);
  auto presentsWait = [&] {
    SDL_RendererInfo info;
    SDL_GetRendererInfo(in.renderer, &info);
    return (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  };
  ASSERT_TRUE(presentsWait());
  // What each present was made with, seen right after it.
  std::vector<bool> waited;
  pf.display.SetFlipObserver([&] { waited.push_back(presentsWait()); });
  pf.display.Flip(0);
  pf.display.Flip(0);
  pf.display.Flip(-1);
  pf.display.Flip(0);
  EXPECT_EQ(waited, (std::vector<bool>{false, false, true, false}));
}

TEST(Display, ScriptedClockFlipsAtOnce) {
  PlatformOptions options = VideoOnly();
  options.scriptedClock = true;
  Platform pf(options);
  ASSERT_TRUE(pf.display.Graphics(1024, 768, 32, 10, 0));
  // Paced at 10 Hz, 30 flips would wait out 29 periods on the display's clock, and a scripted
  // clock's waits move it; unpaced, the clock stands where the test left it. (Time as a machine
  // counts it is not looked at: a loaded machine stretches what drawing takes.)
  const int32_t before = pf.clock.MilliSecs();
  for (int i = 0; i < 30; ++i) pf.display.Flip(-1);
  EXPECT_EQ(pf.clock.MilliSecs(), before);
}

TEST(DisplayDeathTest, EveryExitGivesTheDisplayBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Open at the exit: the cleanup closes it first, normal or fatal. (Functions registered
  // with atexit run after it, and the platform is never destroyed here.)
  static Platform* leftOpen = nullptr;
  EXPECT_EXIT(
      {
        leftOpen = new Platform(VideoOnly());
        if (!leftOpen->display.Graphics(1024, 768, 32, 0, 0)) std::_Exit(3);
        std::atexit([] {
          if (leftOpen->display.IsOpen()) std::_Exit(7);
        });
        End();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        auto* pf = new Platform(VideoOnly());
        if (!pf->display.Graphics(1024, 768, 32, 0, 0)) std::_Exit(3);
        RuntimeError("gone");
      },
      ::testing::ExitedWithCode(255), "^gone$");
  // Closed before the exit: nothing is left for the cleanup to touch.
  EXPECT_EXIT(
      {
        {
          Platform pf(VideoOnly());
          if (!pf.display.Graphics(1024, 768, 32, 0, 0)) std::_Exit(3);
        }
        End();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
