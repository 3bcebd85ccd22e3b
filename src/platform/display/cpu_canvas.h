// The canvas composed on the CPU with pixman, for machines whose only OpenGL is a software
// rasteriser or that have none: the same drawing rules as the OpenGL path (bilinear sampling
// of filtered frames at fractional positions and scales, edge pixels repeated, exact alpha and
// tint), then one pass that scales the canvas into the window's own pixels. Only the display
// and the draw service use it.
#pragma once
#include <pixman.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/image.h"
#include "platform/display/scaled_output.h"

namespace platform {

// The drawing state a frame is drawn with.
struct DrawState {
  int32_t blend;
  uint8_t r, g, b, alpha;
  float sx, sy;
};

// The pixels of a frame that are not wholly transparent, half open; empty when x0 >= x1.
struct InkBox {
  int32_t x0, y0, x1, y1;
};

// One image's frames tinted by one colour, made the first time each frame is drawn so.
struct TintedFrames {
  uint32_t key;  // 0xSSRRGGBB, SS 1 for the solid frames, 0 for the mixed ones
  uint64_t used;
  std::vector<std::vector<uint32_t>> pixels;
  std::vector<pixman_image_t*> images;  // null until made
};

// One image's frames as pixman sees them: `mixed` for alpha mixing (premultiplied, or the
// picture itself when every pixel of it is opaque) and `solid` for writing the colour as it
// is. The tinted copies of the colours it was last drawn in are kept, so text and digits in a
// colour cost a tint once and not on every draw.
struct CpuFrames {
  CpuFrames() = default;
  CpuFrames(const CpuFrames&) = delete;
  CpuFrames& operator=(const CpuFrames&) = delete;
  ~CpuFrames();
  bool opaque = true;  // every pixel at alpha 255: a masked picture's clear black is not
  std::vector<std::vector<uint32_t>> premultiplied;  // empty for an opaque picture
  std::vector<pixman_image_t*> mixed;
  std::vector<pixman_image_t*> solid;
  std::vector<InkBox> ink;  // per frame
  std::vector<TintedFrames> tinted;
  uint64_t draws = 0;  // the clock of `TintedFrames::used`
  // Of the frames' pixels and sizes: equal for pictures that draw the same.
  uint64_t signature = 0;
};
std::unique_ptr<CpuFrames> MakeCpuFrames(const Image& image);

// A rectangle of the canvas or of an output, in whole pixels.
struct PixelRect {
  int32_t x, y, w, h;
};

class CpuCanvas {
 public:
  CpuCanvas(int32_t width, int32_t height);
  ~CpuCanvas();
  CpuCanvas(const CpuCanvas&) = delete;
  CpuCanvas& operator=(const CpuCanvas&) = delete;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  void Clear();  // black; only what was drawn since the last clear is filled
  void DrawFrame(CpuFrames& frames, const Image& image, int32_t frame, float x, float y,
                 const DrawState& state);
  // 0xFFRRGGBB row by row.
  std::vector<uint32_t> Read() const;
  const uint32_t* pixels() const { return pixels_.data(); }  // 0x??RRGGBB row by row
  // For writing the pixels directly, until the next TakeChanges: the whole canvas then counts
  // as drawn, and TakeChanges compares the pixels with those of this call.
  uint32_t* WritablePixels();
  // Scales the canvas into the rectangle (x, y, w, h) of an output of pixels in the given
  // pixman format, bilinear when the sizes differ, a plain copy when they match.
  void ScaleInto(pixman_image_t* output, int32_t x, int32_t y, int32_t w, int32_t h);
  // The same, only the part `part` of that rectangle (relative to its corner); the pixels there
  // come out as in the whole pass.
  void ScaleInto(pixman_image_t* output, int32_t x, int32_t y, int32_t w, int32_t h,
                 PixelRect part);

  // The kTileSize square tiles that changed since the last call (all of them at the first),
  // and forgets them: what the next present has to show again. No pixel is read for it: each
  // tile keeps a signature of what was drawn on it since it was last cleared (the picture,
  // frame, place and drawing state of every draw that reached it, in order), and a tile whose
  // signature is as it was when last shown holds the same pixels, since drawing is exact.
  static constexpr int32_t kTileSize = 16;
  const TileChanges& TakeChanges();
  // The part of a w x h scaled copy of the canvas whose samples reach into `changed`.
  PixelRect Reach(PixelRect changed, int32_t w, int32_t h) const;

 private:
  // The columns [x0, x1) of one row; empty when x0 >= x1.
  struct Span {
    int32_t x0, x1;
  };
  // Records a draw of the given signature over [x0, x1) x [y0, y1); `replaces` when its pixels
  // do not depend on those beneath.
  void Mark(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint64_t draw, bool replaces);

  int32_t width_, height_;
  std::vector<uint32_t> pixels_;
  // Per row: what may be other than black since the last clear. A fade's frames change a
  // picture's rectangle and the footer, not the whole canvas, and so need not clear all of it.
  std::vector<Span> inked_;
  // Per tile: the signature of its drawing since the last clear, and as last shown.
  int32_t tilesX_, tilesY_;
  std::vector<uint64_t> drawn_;
  std::vector<uint64_t> shown_;
  TileChanges changes_;
  // The pixels as at the first WritablePixels since the last TakeChanges (empty when none).
  std::vector<uint32_t> beforeWrites_;
  pixman_image_t* image_ = nullptr;
  std::array<pixman_image_t*, 256> alphaMasks_{};  // by alpha, made on first use
};

}  // namespace platform
