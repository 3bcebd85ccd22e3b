// What the display and the draw service share: the SDL window, its renderer and the canvas
// texture that all drawing goes to. Only the platform includes this.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/cpu_canvas.h"
#include "platform/display/display.h"
#include "platform/display/frame_pacer.h"
#include "platform/display/image.h"

namespace platform {

class Clock;
class ShmWindow;

struct DisplayInternals {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* canvas = nullptr;  // the render target between flips (SDL's renderers)
  // Or the canvas composed on the CPU and scaled into the window's own pixels.
  std::unique_ptr<CpuCanvas> cpu;
  // Shown through shared-memory images of our own where the X server allows (null
  // otherwise: through SDL's window surface).
  std::unique_ptr<ShmWindow> shm;
  SDL_Surface* shownSurface = nullptr;  // the window surface that `output` wraps
  bool uncovered = true;  // the window system has shown parts of it that need sending again
  pixman_image_t* output = nullptr;
  // A frame of the CPU canvas made ready to be shown (PrepareCpu) and not yet sent: through
  // SDL's window surface, these rectangles of it, or all of it.
  bool cpuPrepared = false;
  std::vector<SDL_Rect> cpuSent;
  bool cpuSentWhole = false;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  std::string rendererName;  // "opengl", "software" (SDL's) or "cpu"
  // Lives exactly as long as the renderer; textures made on it remember it (DrawCache).
  std::shared_ptr<const void> life;

  std::vector<DisplayMode> modes;  // the display's list, read once
  bool modesRead = false;
  FramePacer pacer;
  bool vsync = false;         // frames are paced by vertical sync
  bool presentWaits = false;  // the renderer's presents wait for vertical sync just now
  // While the window is hidden or minimised frames are neither drawn nor shown, and are paced
  // by this timer instead.
  FramePacer hiddenPacer;
  enum class Frame : uint8_t { kUndecided, kDrawn, kUnseen };
  Frame frame = Frame::kUndecided;  // whether the frame under way is drawn, decided at its start

  // True when the frame under way is drawn: decided at its first drawing (or at its flip)
  // from whether the window can be seen then, so that a frame is drawn whole or not at all.
  bool FrameDrawn();

  std::unique_ptr<Image> font;  // the built-in text font, made on first use by the draw service

  // The browser's: the canvas in the page's byte order (R, G, B, A), kept from frame to frame
  // so that only what changed is converted and sent.
  std::vector<uint32_t> pagePixels;
};

// Where the canvas lands in an output of the given size: as large as fits, aspect kept,
// centred (the rest are black bars).
SDL_Rect LetterboxRect(int32_t outWidth, int32_t outHeight, int32_t canvasWidth,
                       int32_t canvasHeight);

// The drawing paths to try, in order: the one SDL's render-driver setting names, the GPU's
// (GpuRenderDriver) where a GPU device exists, the CPU canvas, then SDL's other renderers as
// last resorts: OpenGL (a software rasteriser too), OpenGL ES, SDL's software renderer
// ("software", which draws at whole pixels only and needs a window surface as the CPU canvas
// does).
std::vector<std::string> DrawingPaths(const char* asked, bool gpu);
bool HasGpuDevice();  // a GPU the system lets us draw with
// True for the renderer strings of OpenGL drawn by the CPU.
bool IsSoftwareRasteriser(std::string_view renderer);

// Draws the canvas, letterboxed, on the window's back buffer without presenting it; the
// render target is the window afterwards.
void ComposeWindow(DisplayInternals& in);

// Shows the finished canvas: the CPU canvas scaled into the window's own pixels, or the
// renderer's canvas composed on the window and presented; the render target is the canvas
// again afterwards.
void PresentFrame(DisplayInternals& in);
// The CPU canvas's frame: scaled into what the window shows next (done before the frame's
// wait, so that at its deadline only the sending is left), then sent. PresentCpu prepares
// the frame first when that was not done.
void PrepareCpu(DisplayInternals& in);
void PresentCpu(DisplayInternals& in);
// The changed tiles as rectangles of the canvas: each band's runs of changed tiles.
std::vector<PixelRect> TileRects(const TileChanges& changes, const CpuCanvas& canvas);
// Tells the renderer whether its presents wait for vertical sync, when that changes.
void SetPresentWaits(DisplayInternals& in, bool wait);

// What the display does by system: display/desktop/display.cpp on Linux and Windows,
// display/web/display.cpp in the browser.

// The window's flags beyond the drawing path's own.
uint32_t SystemWindowFlags();
// SDL's render driver that draws on the GPU.
const char* GpuRenderDriver();
// Until `deadlineUs` on the clock; the last `spinUs` spun where the system's sleep is coarse.
void WaitUntil(const Clock& clock, int64_t deadlineUs, int64_t spinUs);
// Presents a frame that can be seen, paced when asked (Flip's sync -1 on a real clock).
void ShowFrame(DisplayInternals& in, const Clock& clock, int32_t sync, bool paced);

// Gives the window the game's icon (window_icon.cpp).
void SetWindowIcon(SDL_Window* window);

}  // namespace platform
