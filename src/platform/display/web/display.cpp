// The display in the browser: the window is the page's canvas at the canvas's own size, which
// the page scales to fit (the browser's compositor does it); a frame is shown by handing
// control back to the page, paced by its animation frames.
#include <emscripten.h>
#include <wasm_simd128.h>

#include <cstddef>
#include <vector>

#include "platform/display/sdl_internals.h"
#include "platform/system/clock.h"
#include "platform/system/web/page.h"

namespace platform {
namespace {

// Tells the page of each frame shown (its fit of the canvas, and the frame counts the tests
// read).
// clang-format off
EM_JS(void, krellix_frame_shown, (), {
  if (Module.krellixFrameShown) Module.krellixFrameShown();
});
// clang-format on

// clang-format off
// Puts the canvas's pixels, as RGBA bytes, on the page's canvas: read where they lie in the
// program's memory, with no copy of them in between.
EM_JS(void, krellix_put_canvas, (const uint32_t* pixels, int width, int height), {
  const ctx = Module.krellixCtx || (Module.krellixCtx = Module.canvas.getContext('2d', {willReadFrequently : true}));
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
  ctx.putImageData(new ImageData(bytes, width, height), 0, 0);
});
// clang-format on

// The CPU canvas shown at its own size, the page's canvas being as large: its 0x00RRGGBB
// pixels become the bytes R, G, B and an opaque alpha, which the page takes as they are.
void PresentCpuOnPage(DisplayInternals& in) {
  static std::vector<uint32_t> rgba;
  const size_t count = static_cast<size_t>(in.canvasWidth) * static_cast<size_t>(in.canvasHeight);
  rgba.resize(count);
  const uint32_t* from = in.cpu->pixels();
  // Four pixels at a time: red and blue trade places in each, and the alpha byte is set.
  const v128_t opaque = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const v128_t p = wasm_v128_load(from + i);
    const v128_t swapped =
        wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    wasm_v128_store(rgba.data() + i, wasm_v128_or(swapped, opaque));
  }
  for (; i < count; ++i) {
    const uint32_t p = from[i];
    rgba[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
  krellix_put_canvas(rgba.data(), in.canvasWidth, in.canvasHeight);
}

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
  if (in.cpu)
    PresentCpuOnPage(in);
  else
    PresentFrame(in);
  krellix_frame_shown();
  if (paced) page::AwaitFrame(-1);
}

}  // namespace platform
