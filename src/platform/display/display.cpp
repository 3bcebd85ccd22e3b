// The desktop-fullscreen window, its renderer and the canvas, the mode list, and presenting
// the canvas paced to the chosen rate.
#include "platform/display/display.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/display/canvas.h"
#include "platform/display/frame_pacer.h"
#include "platform/display/sdl_internals.h"
#include "platform/display/shm_window.h"
#include "platform/display/window_system.h"
#include "platform/system/clock.h"
#include "platform/system/fatal.h"
#include "platform/system/system.h"

namespace platform {
namespace {

// Frames nobody sees are paced by the timer alone, with no spin at the end.
constexpr int64_t kUnseenSpinUs = 0;

// The display that the exit cleanup gives back. A function pointer cannot carry it.
Display* g_openDisplay = nullptr;

// What the window system has uncovered or resized is sent again whole, bars included, with the
// next frame shown: an X server may fill it with anything meanwhile (a mode change does).
// Through the shared-memory images it is shown again at once: between frames (in the intro's
// waits, say) nobody would show it until the next frame. This runs inside SDL's event pump,
// which runs between frames, so the canvas then holds a whole one.
int NoteExposure(void* data, SDL_Event* event) {
  auto& in = *static_cast<DisplayInternals*>(data);
  if (event->type != SDL_WINDOWEVENT || in.window == nullptr ||
      event->window.windowID != SDL_GetWindowID(in.window))
    return 0;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      in.uncovered = true;
      if (in.shm && in.cpu) in.shm->Repaint(*in.cpu);
      break;
    default:
      break;
  }
  return 0;
}

void Destroy(DisplayInternals& in) {
  SDL_DelEventWatch(&NoteExposure, &in);
  // Textures die with their renderer; the token tells the images' caches so.
  in.life.reset();
  in.font.reset();
  in.shm.reset();  // before the window it shows in
  if (in.output != nullptr) pixman_image_unref(in.output);
  in.output = nullptr;
  in.shownSurface = nullptr;
  in.cpu.reset();
  if (in.renderer != nullptr) {
    // With a target still set, SDL 2.26 queues commands while it tears the renderer down and
    // loses them: let go of the canvas first.
    SDL_SetRenderTarget(in.renderer, nullptr);
    SDL_DestroyRenderer(in.renderer);
  }
  if (in.window != nullptr) SDL_DestroyWindow(in.window);
  in.renderer = nullptr;
  in.window = nullptr;
  in.canvas = nullptr;
  in.rendererName.clear();
}

void CloseOpenDisplay() {
  if (g_openDisplay != nullptr) Destroy(*g_openDisplay->internals());
  g_openDisplay = nullptr;
}

// Bits per pixel as the game counts them: 24 colour bits in a 32-bit pixel is a 32-bit mode.
int32_t DepthOf(uint32_t format) {
  if (SDL_BITSPERPIXEL(format) == 24 && SDL_BYTESPERPIXEL(format) == 4) return 32;
  return static_cast<int32_t>(SDL_BITSPERPIXEL(format));
}

int32_t DesktopHertz(int32_t displayIndex) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(displayIndex, &mode) != 0) return 0;
  return mode.refresh_rate;
}

int RenderDriverIndex(const char* name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcasecmp(info.name, name) == 0) return i;
  }
  return -1;
}

// The renderer string of the current OpenGL context, empty when there is none.
std::string OpenGlRenderer() {
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kRenderer = 0x1F01;  // GL_RENDERER
  const unsigned char* text = getString != nullptr ? getString(kRenderer) : nullptr;
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

pixman_format_code_t PixmanFormat(const SDL_Surface& surface) {
  if (surface.pitch % 4 != 0) return pixman_format_code_t(0);
  switch (surface.format->format) {
    case SDL_PIXELFORMAT_RGB888:
      return PIXMAN_x8r8g8b8;
    case SDL_PIXELFORMAT_ARGB8888:
      return PIXMAN_a8r8g8b8;
    case SDL_PIXELFORMAT_BGR888:
      return PIXMAN_x8b8g8r8;
    case SDL_PIXELFORMAT_ABGR8888:
      return PIXMAN_a8b8g8r8;
    case SDL_PIXELFORMAT_RGB565:
      return PIXMAN_r5g6b5;
    case SDL_PIXELFORMAT_BGR565:
      return PIXMAN_b5g6r5;
    case SDL_PIXELFORMAT_RGB555:
      return PIXMAN_x1r5g5b5;
    default:
      return pixman_format_code_t(0);
  }
}

}  // namespace

// The changed tiles as rectangles of the canvas: each band's runs of changed tiles.
std::vector<PixelRect> TileRects(const TileChanges& changes, const CpuCanvas& canvas) {
  const int32_t t = CpuCanvas::kTileSize;
  std::vector<PixelRect> rects;
  for (int32_t ty = 0; ty < changes.tilesY; ++ty) {
    const uint8_t* row = &changes.changed[static_cast<size_t>(ty) * size_t(changes.tilesX)];
    for (int32_t tx = 0; tx < changes.tilesX;) {
      if (row[tx] == 0) {
        ++tx;
        continue;
      }
      int32_t end = tx;
      while (end < changes.tilesX && row[end] != 0) ++end;
      const int32_t x0 = tx * t, y0 = ty * t;
      rects.push_back(
          {x0, y0, std::min(canvas.width(), end * t) - x0, std::min(canvas.height(), y0 + t) - y0});
      tx = end;
    }
  }
  return rects;
}

// Scales what changed of the CPU canvas into the window's own pixels, to be sent by
// PresentCpu; only the canvas's part of the window is sent, the black bars once for each new
// window surface and each time the window system has uncovered the window.
void PrepareCpu(DisplayInternals& in) {
  in.cpuPrepared = true;
  in.cpuSent.clear();
  in.cpuSentWhole = false;
  if (in.shm) {
    if (in.shm->Prepare(*in.cpu, in.cpu->TakeChanges())) return;
    in.shm.reset();  // the window's own surface from now on
  }
  SDL_Surface* surface = SDL_GetWindowSurface(in.window);
  if (surface == nullptr) return;
  const bool fresh = in.uncovered || surface != in.shownSurface || in.output == nullptr ||
                     pixman_image_get_data(in.output) != surface->pixels ||
                     pixman_image_get_width(in.output) != surface->w ||
                     pixman_image_get_height(in.output) != surface->h;
  if (fresh) {
    if (in.output != nullptr) pixman_image_unref(in.output);
    in.output = nullptr;
    in.shownSurface = surface;
    if (const pixman_format_code_t format = PixmanFormat(*surface); format != 0)
      in.output = pixman_image_create_bits(format, surface->w, surface->h,
                                           static_cast<uint32_t*>(surface->pixels), surface->pitch);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    in.uncovered = false;
  }
  SDL_Rect dst = LetterboxRect(surface->w, surface->h, in.canvasWidth, in.canvasHeight);
  // Only the parts of the canvas that changed since the last frame shown are scaled and sent
  // again (a fade's frames change a picture's rectangle and the footer); a new surface, or a
  // window the window system uncovered, whole.
  in.cpuSentWhole = fresh;
  const std::vector<PixelRect> changed = TileRects(in.cpu->TakeChanges(), *in.cpu);
  if (in.output != nullptr && !fresh) {
    for (const PixelRect& rect : changed) {
      const PixelRect part = in.cpu->Reach(rect, dst.w, dst.h);
      in.cpu->ScaleInto(in.output, dst.x, dst.y, dst.w, dst.h, part);
      in.cpuSent.push_back({dst.x + part.x, dst.y + part.y, part.w, part.h});
    }
  } else if (in.output != nullptr) {
    in.cpu->ScaleInto(in.output, dst.x, dst.y, dst.w, dst.h);
  } else {
    // A pixel format of its own: SDL converts.
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(in.cpu->pixels()), in.canvasWidth, in.canvasHeight, 32,
        in.canvasWidth * 4, SDL_PIXELFORMAT_RGB888);
    if (view != nullptr) {
      SDL_BlitScaled(view, nullptr, surface, &dst);
      SDL_FreeSurface(view);
    }
  }
}

void PresentCpu(DisplayInternals& in) {
  if (!in.cpuPrepared) PrepareCpu(in);
  in.cpuPrepared = false;
  if (in.shm) {
    in.shm->Send();
  } else if (in.cpuSentWhole) {
    SDL_UpdateWindowSurface(in.window);
  } else if (!in.cpuSent.empty()) {
    SDL_UpdateWindowSurfaceRects(in.window, in.cpuSent.data(), static_cast<int>(in.cpuSent.size()));
  }
}

// Tells the renderer whether its presents wait for vertical sync, when that changes.
void SetPresentWaits(DisplayInternals& in, bool wait) {
  if (in.presentWaits == wait) return;
  SDL_RenderSetVSync(in.renderer, wait ? 1 : 0);
  in.presentWaits = wait;
}

void PresentFrame(DisplayInternals& in) {
  if (in.cpu) {
    PresentCpu(in);
  } else {
    ComposeWindow(in);
    SDL_RenderPresent(in.renderer);
    SDL_SetRenderTarget(in.renderer, in.canvas);
  }
}

bool DisplayInternals::FrameDrawn() {
  if (frame == Frame::kUndecided) {
    const uint32_t flags = window != nullptr ? SDL_GetWindowFlags(window) : 0u;
    frame =
        (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0 ? Frame::kUnseen : Frame::kDrawn;
  }
  return frame == Frame::kDrawn;
}

SDL_Rect LetterboxRect(int32_t outWidth, int32_t outHeight, int32_t canvasWidth,
                       int32_t canvasHeight) {
  if (outWidth <= 0 || outHeight <= 0 || canvasWidth <= 0 || canvasHeight <= 0) return {};
  // Compare w * ch with h * cw exactly: bars go on the sides when the output is the wider.
  int32_t w = outWidth, h = outHeight;
  if (int64_t{outWidth} * canvasHeight > int64_t{outHeight} * canvasWidth)
    w = static_cast<int32_t>((int64_t{outHeight} * canvasWidth + canvasHeight / 2) / canvasHeight);
  else
    h = static_cast<int32_t>((int64_t{outWidth} * canvasHeight + canvasWidth / 2) / canvasWidth);
  return {(outWidth - w) / 2, (outHeight - h) / 2, w, h};
}

void ComposeWindow(DisplayInternals& in) {
  SDL_SetRenderTarget(in.renderer, nullptr);
  SDL_SetRenderDrawBlendMode(in.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(in.renderer, 0, 0, 0, 255);
  SDL_RenderClear(in.renderer);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(in.renderer, &outW, &outH);
  const SDL_Rect dst = LetterboxRect(outW, outH, in.canvasWidth, in.canvasHeight);
  SDL_RenderCopy(in.renderer, in.canvas, nullptr, &dst);
}

std::vector<std::string> DrawingPaths(const char* asked, bool gpu) {
  std::vector<std::string> paths;
  if (asked != nullptr && *asked != 0) paths.emplace_back(asked);
  std::vector<const char*> defaults;
  if (gpu) defaults.push_back(GpuRenderDriver());
  defaults.push_back("cpu");
  // Where the CPU canvas cannot show its pixels (a window system that gives SDL no window
  // surface), SDL's renderers, software OpenGL included.
  for (const char* last : {"opengl", "opengles2", "software"}) defaults.push_back(last);
  for (const char* name : defaults)
    if (std::find(paths.begin(), paths.end(), name) == paths.end()) paths.emplace_back(name);
  return paths;
}

bool IsSoftwareRasteriser(std::string_view renderer) {
  // Mesa's rasterisers, and the OpenGL 1.1 that Windows draws itself where no driver is.
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "GDI Generic"})
    if (renderer.find(name) != std::string_view::npos) return true;
  return false;
}

namespace {

// The window covers the desktop as it is, on whichever display it lands: the canvas can be had
// at each display's desktop depth and rate, and at no other without a mode switch.
class Desktops final : public ModeList {
 public:
  std::vector<DisplayMode> Read() override {
    std::vector<DisplayMode> desktops;
    const bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    for (int i = 0, n = video ? SDL_GetNumVideoDisplays() : 0; i < n; ++i) {
      SDL_DisplayMode desktop;
      if (SDL_GetDesktopDisplayMode(i, &desktop) != 0) continue;
      // Pixels SDL cannot name are asked of the window system: a deep-colour screen is 32-bit
      // pixels too, an 8-bit palette screen offers no depth.
      const int32_t depth = desktop.format != SDL_PIXELFORMAT_UNKNOWN ? DepthOf(desktop.format)
                                                                      : UnnamedDesktopDepth();
      desktops.push_back({desktop.w, desktop.h, depth, desktop.refresh_rate});
    }
    return CanvasModes(desktops, kCanvasWidth, kCanvasHeight);
  }
};

}  // namespace

std::unique_ptr<ModeList> DesktopModes() { return std::make_unique<Desktops>(); }

Display::Display(Clock& clock, std::unique_ptr<ModeList> modes)
    : clock_(clock), internals_(new DisplayInternals), modeList_(std::move(modes)) {}

Display::~Display() {
  CloseWindow();
  delete internals_;
  internals_ = nullptr;
}

int32_t Display::CountGraphicsModes() {
  DisplayInternals& in = *internals_;
  if (!in.modesRead) {
    in.modesRead = true;
    in.modes = modeList_->Read();
  }
  return static_cast<int32_t>(in.modes.size());
}

bool Display::GetGraphicsMode(int32_t index, int32_t& width, int32_t& height, int32_t& depth,
                              int32_t& hertz) {
  if (index < 0 || index >= CountGraphicsModes()) return false;
  const DisplayMode& m = internals_->modes[index];
  width = m.width;
  height = m.height;
  depth = m.depth;
  hertz = m.hertz;
  return true;
}

bool Display::GraphicsModeExists(int32_t width, int32_t height, int32_t depth, int32_t hertz) {
  for (int32_t i = 0, n = CountGraphicsModes(); i < n; ++i) {
    int32_t w = 0, h = 0, d = 0, hz = 0;
    GetGraphicsMode(i, w, h, d, hz);
    if (w == width && h == height && d == depth && (hertz == 0 || hz == hertz)) return true;
  }
  return false;
}

namespace {

// What came of trying one drawing path.
struct PathTried {
  enum Outcome { kOpen, kNotHere, kFailed, kAfterCpu } outcome;
  std::string why;  // for kFailed and kAfterCpu
};

// Opens the window and what draws on it by the path `name`. A failed path may leave parts open,
// for the caller to close. `mayWaitForCpu`: OpenGL that is only a software rasteriser draws
// slower than the CPU canvas, with many times the memory, so it waits until the CPU canvas has
// been tried, as the last resort it then is. A shared-memory window refused is told to `report`.
PathTried OpenPath(DisplayInternals& in, const std::string& name, const std::string& title,
                   int32_t width, int32_t height, bool mayWaitForCpu, Report& report) {
  const bool cpu = name == "cpu";
  const int index = cpu ? -1 : RenderDriverIndex(name.c_str());
  if (!cpu && index < 0) return {PathTried::kNotHere, {}};
  const bool gl = name.rfind("opengl", 0) == 0;  // "opengles2" too
  WindowSystemTrap trap;
  const uint32_t windowFlags = SystemWindowFlags() | (gl ? uint32_t{SDL_WINDOW_OPENGL} : 0u);
  {
    std::optional<WindowPixels> pixels;
    if (!gl) pixels.emplace();
    in.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 width, height, windowFlags);
  }
  if (in.window == nullptr)
    return {PathTried::kFailed, std::string("no window (") + SDL_GetError() + ")"};
  CoverDisplay(in.window);
  SetWindowIcon(in.window);
  if (cpu) {
    std::string refused;
    in.shm = ShmWindow::Open(in.window, width, height, refused);
    if (!in.shm) report.Line("refused shared memory: " + refused);
    if (!in.shm &&
        (SDL_GetWindowSurface(in.window) == nullptr || WindowSystemTrap::Failed(in.window)))
      return {PathTried::kFailed, std::string("no window surface (") + SDL_GetError() + ")"};
    in.cpu = std::make_unique<CpuCanvas>(width, height);
    return {PathTried::kOpen, {}};
  }
  in.renderer = SDL_CreateRenderer(in.window, index, SDL_RENDERER_TARGETTEXTURE);
  if (in.renderer != nullptr)
    in.canvas = SDL_CreateTexture(in.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  width, height);
  if (in.canvas == nullptr || SDL_SetRenderTarget(in.renderer, in.canvas) != 0)
    return {PathTried::kFailed, SDL_GetError()};
  if (WindowSystemTrap::Failed(in.window))
    return {PathTried::kFailed, "the window system refused it"};
  if (gl && mayWaitForCpu) {
    const std::string renderer = OpenGlRenderer();
    if (IsSoftwareRasteriser(renderer))
      return {PathTried::kAfterCpu, "only a software rasteriser (" + renderer + ")"};
  }
  SDL_SetTextureScaleMode(in.canvas, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(in.canvas, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(in.renderer, 0, 0, 0, 255);
  SDL_RenderClear(in.renderer);
  return {PathTried::kOpen, {}};
}

// Vertical sync at the rate of the display the window is on, wherever it states one; the timer
// at the rate asked for otherwise. Returns the rate the frames are paced at.
int32_t StartPacing(DisplayInternals& in, int32_t hertz) {
  const int32_t displayHertz = DesktopHertz(SDL_GetWindowDisplayIndex(in.window));
  const bool vsyncPossible = displayHertz > 0 && SDL_RenderSetVSync(in.renderer, 1) == 0;
  const Pacing pacing = ChoosePacing(hertz, displayHertz, vsyncPossible);
  in.vsync = pacing.vsync;
  in.presentWaits = vsyncPossible;
  SetPresentWaits(in, in.vsync);
  in.pacer.Start(pacing.hertz, in.vsync);
  in.hiddenPacer.Start(pacing.hertz, false);
  return pacing.hertz;
}

}  // namespace

bool Display::Graphics(int32_t width, int32_t height, int32_t /*depth*/, int32_t hertz,
                       int32_t /*flags*/) {
  CloseWindow();
  lastError_.clear();
  if (width <= 0 || height <= 0) {
    lastError_ = "the canvas size " + std::to_string(width) + " x " + std::to_string(height) +
                 " is not a size";
    return false;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    lastError_ = std::string("no video device could be started (") + SDL_GetError() + ")";
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  // The window's own pixels (the CPU canvas, SDL's software renderer) go straight to the
  // window system, never through OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const std::string named = asked != nullptr ? asked : "";
  std::vector<std::string> paths = DrawingPaths(asked, HasGpuDevice());

  DisplayInternals& in = *internals_;
  std::string tried;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string name = paths[i];
    const auto cpuLater = std::find(paths.begin() + static_cast<std::ptrdiff_t>(i) + 1, paths.end(),
                                    std::string("cpu"));
    const PathTried result = OpenPath(in, name, title_, width, height,
                                      name != named && cpuLater != paths.end(), report_);
    if (result.outcome == PathTried::kOpen) {
      in.rendererName = name;
      break;
    }
    if (result.outcome == PathTried::kNotHere) continue;
    tried += (tried.empty() ? "" : "; ") + name + ": " + result.why;
    CloseWindow();
    if (result.outcome == PathTried::kAfterCpu) paths.insert(cpuLater + 1, name);
  }
  if (in.canvas == nullptr && !in.cpu) {
    lastError_ = "nothing can draw on this display (" + tried + ")";
    return false;
  }
  in.canvasWidth = width;
  in.canvasHeight = height;
  in.life = std::make_shared<int>(0);
  pacedHertz_ = StartPacing(in, hertz);
  in.frame = DisplayInternals::Frame::kUndecided;
  in.uncovered = true;
  SDL_AddEventWatch(&NoteExposure, &in);

  // SDL's renderers draw on the window their own way; the CPU canvas is shown through the
  // shared-memory images or SDL's window surface.
  report_.Line("paths " + in.rendererName + " " +
               (in.cpu ? (in.shm ? "shared-memory" : "window-surface") : "renderer"));
  g_openDisplay = this;
  SetExitCleanup(&CloseOpenDisplay);
  return true;
}

void Display::SetTitle(const std::string& title) {
  title_ = title;
  if (internals_ != nullptr && internals_->window != nullptr)
    SDL_SetWindowTitle(internals_->window, title_.c_str());
}

bool Display::IsOpen() const {
  return internals_ != nullptr && (internals_->canvas != nullptr || internals_->cpu != nullptr);
}

void Display::HideMouse() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(SDL_DISABLE);
}

bool Display::UsesVsync() const { return internals_ != nullptr && internals_->vsync; }

void Display::Flip(int32_t sync) {
  if (!IsOpen()) return;
  DisplayInternals& in = *internals_;
  // A scripted clock (tests, replays) runs as fast as it is driven.
  const bool paced = sync != 0 && clock_.RealTime();
  const bool drawn = in.FrameDrawn();
  in.frame = DisplayInternals::Frame::kUndecided;
  if (!drawn) {
    // Nobody can see the window: keep the pace by the timer and show nothing.
    if (paced) {
      WaitUntil(clock_, in.hiddenPacer.BeforePresent(clock_.MicroSecs()), kUnseenSpinUs);
      in.hiddenPacer.AfterPresent(clock_.MicroSecs());
    }
    report_.Frame();
    if (flipObserver_) flipObserver_();
    return;
  }
  ShowFrame(in, clock_, sync, paced);
  report_.Frame();
  if (flipObserver_) flipObserver_();
}

void Display::CloseWindow() {
  if (internals_ == nullptr) return;
  if (g_openDisplay == this) {
    g_openDisplay = nullptr;
    SetExitCleanup(nullptr);
  }
  Destroy(*internals_);
}

}  // namespace platform
