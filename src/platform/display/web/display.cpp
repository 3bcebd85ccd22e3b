// The display in the browser: the window is the page's canvas at the canvas's own size, which
// the page scales to fit (the browser's compositor does it); a frame is shown by handing
// control back to the page, paced by its animation frames.
#include <emscripten.h>
#include <wasm_simd128.h>

#include <algorithm>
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
// Puts rectangles of the page's copy of the canvas (RGBA bytes where they lie in the
// program's memory) on the page's canvas: only those rectangles are copied. `rects` holds x,
// y, width and height of each.
EM_JS(void, krellix_put_canvas, (const uint32_t* pixels, int width, int height,
                                 const int32_t* rects, int count), {
  const ctx = Module.krellixCtx || (Module.krellixCtx = Module.canvas.getContext('2d', {willReadFrequently : true}));
  let image = Module.krellixImage;
  // Made again when the program's memory has grown (its old buffer is gone) or moved the copy.
  if (!image || image.data.buffer !== HEAPU8.buffer || Module.krellixImageAt !== pixels) {
    image = Module.krellixImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    Module.krellixImageAt = pixels;
  }
  for (let i = 0; i < count; i++) {
    const r = (rects >> 2) + 4 * i;
    ctx.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
  }
});
// clang-format on

static_assert(sizeof(PixelRect) == 4 * sizeof(int32_t), "the page reads the rectangles as int32s");

// The changed rectangles gathered into fewer, larger ones, since each costs the page a call:
// a band's runs with little between them become one, and bands of the same span one
// rectangle. Runs far apart stay apart, so that what lies between them is neither converted
// nor sent.
constexpr int32_t kSmallGap = 2 * CpuCanvas::kTileSize;

std::vector<PixelRect> Gathered(const std::vector<PixelRect>& runs) {
  std::vector<PixelRect> out;
  for (const PixelRect& r : runs) {
    if (!out.empty()) {
      PixelRect& last = out.back();
      if (last.y == r.y && r.x - (last.x + last.w) <= kSmallGap) {
        last.w = r.x + r.w - last.x;
        continue;
      }
    }
    out.push_back(r);
  }
  std::vector<PixelRect> merged;
  for (const PixelRect& r : out) {
    if (!merged.empty()) {
      PixelRect& last = merged.back();
      if (last.x == r.x && last.w == r.w && last.y + last.h == r.y) {
        last.h += r.h;
        continue;
      }
    }
    merged.push_back(r);
  }
  return merged;
}

// The pixels of `rect` from the CPU canvas's 0x00RRGGBB into the bytes R, G, B and an opaque
// alpha, four at a time: red and blue trade places in each, and the alpha byte is set.
void ConvertForPage(const uint32_t* from, uint32_t* to, int32_t stride, const PixelRect& rect) {
  const v128_t opaque = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
  for (int32_t y = rect.y; y < rect.y + rect.h; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(stride);
    const uint32_t* in = from + row + rect.x;
    uint32_t* out = to + row + rect.x;
    int32_t i = 0;
    for (; i + 4 <= rect.w; i += 4) {
      const v128_t p = wasm_v128_load(in + i);
      const v128_t swapped =
          wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
      wasm_v128_store(out + i, wasm_v128_or(swapped, opaque));
    }
    for (; i < rect.w; ++i) {
      const uint32_t p = in[i];
      out[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
  }
}

// The CPU canvas shown at its own size, the page's canvas being as large: only the tiles that
// changed since the last frame are converted into the page's copy and put on the page.
void PresentCpuOnPage(DisplayInternals& in) {
  const size_t count = static_cast<size_t>(in.canvasWidth) * static_cast<size_t>(in.canvasHeight);
  // A new copy has nothing in it yet: the whole canvas goes.
  const bool fresh = in.pagePixels.size() != count;
  if (fresh) in.pagePixels.assign(count, 0xFF000000u);
  const std::vector<PixelRect> changed = TileRects(in.cpu->TakeChanges(), *in.cpu);
  const std::vector<PixelRect> rects =
      fresh ? std::vector<PixelRect>{{0, 0, in.canvasWidth, in.canvasHeight}} : Gathered(changed);
  if (rects.empty()) return;
  for (const PixelRect& rect : rects)
    ConvertForPage(in.cpu->pixels(), in.pagePixels.data(), in.canvasWidth, rect);
  krellix_put_canvas(in.pagePixels.data(), in.canvasWidth, in.canvasHeight,
                     reinterpret_cast<const int32_t*>(rects.data()),
                     static_cast<int>(rects.size()));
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
