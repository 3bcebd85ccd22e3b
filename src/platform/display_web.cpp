// The display in the browser: the window is the page's canvas at the canvas's own size, which
// the page scales to fit (the browser's compositor does it); a frame is shown by handing
// control back to the page, paced by its animation frames.
#include <emscripten.h>

#include "platform/clock.h"
#include "platform/page_web.h"
#include "platform/sdl_internals.h"

namespace platform {
namespace {

// Tells the page of each frame shown (its fit of the canvas, and the frame counts the tests
// read).
EM_JS(void, krellix_frame_shown, (), {
  if (Module.krellixFrameShown) Module.krellixFrameShown();
});

}  // namespace

uint32_t SystemWindowFlags() { return 0; }

const char* GpuRenderDriver() { return "opengles2"; }

// The CPU canvas draws the same pixels as on the desktops, and WebGL may well be drawn on the
// processor too (a browser without a GPU for it): the canvas is the one path.
bool HasGpuDevice() { return false; }

void WaitUntil(const Clock& clock, int64_t deadlineUs, int64_t) {
  const int64_t left = deadlineUs - clock.MicroSecs();
  if (left > 0) page::Sleep(static_cast<double>(left) / 1000.0);
}

void ShowFrame(DisplayInternals& in, const Clock&, int32_t, bool paced) {
  // SDL would hand control back to the page itself after every present: here the waits do.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
  PresentFrame(in);
  krellix_frame_shown();
  if (paced) page::AwaitFrame(-1);
}

}  // namespace platform
