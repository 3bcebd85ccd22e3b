// The CPU canvas scaled into an output's pixels (the window's own, or a shared-memory image that
// the X server copies from), rewriting only what changed since that output last took the
// canvas in: the canvas is compared with the frame shown before, tile by tile, and each output
// keeps the tiles it still lacks. From one frame to the next most tiles stay as they were (the
// background, the formation between its steps), so most of the scaling and of the copying to
// the screen is saved, and the picture is the same as a whole scale would make it. Large
// outputs are scaled by a few threads at once, each on rows of its own.
#pragma once
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/system/worker.h"

namespace platform {

class CpuCanvas;
class SeparableBilinear;

struct OutputRect {
  int32_t x, y, w, h;
};

// The threads worth scaling an output of this many pixels with: one per 400,000 or so (a
// 1440 x 1080 letterbox takes 3, 2880 x 2160 eight), at most `cores` - 1 and 8. The frame's
// scaling lies between reading the keys and showing the picture: threads shorten that wait.
int32_t ScaleThreadsFor(int64_t outputPixels, int32_t cores);

// The union of `rects` as rectangles that do not overlap, in bands from the top down, each
// band's from left to right, every rectangle of a band as tall as the band: the clip a window
// system takes fastest (X's YXBanded order).
std::vector<OutputRect> Banded(const std::vector<OutputRect>& rects);

// The tiles of a canvas that changed, row by row, 1 for changed.
struct TileChanges {
  int32_t tilesX = 0, tilesY = 0;
  std::vector<uint8_t> changed;
};

// One output the canvas is shown in: its pixels in a pixman format, and the rectangle the
// canvas is scaled into (bilinear, or copied when the sizes match).
class ScaledOutput {
 public:
  // `pixels` is not owned and must outlive this; `to` lies within the output.
  ScaledOutput(pixman_image_t* pixels, OutputRect to, int32_t canvasWidth, int32_t canvasHeight,
               int32_t tileSize);
  ~ScaledOutput();
  ScaledOutput(const ScaledOutput&) = delete;
  ScaledOutput& operator=(const ScaledOutput&) = delete;

  // The whole canvas is to be scaled in again (the output's pixels were lost).
  void Invalidate();
  // Tiles that changed in the canvas since the last note.
  void Note(const TileChanges& changes);
  // Scales the tiles still lacking into the output, on the crew's threads when given; the
  // output's rectangles that were rewritten, in its own coordinates. A twin (the other image
  // of the window, of the same size and layout) that took the canvas in at the frame before
  // and lacks only what changed since gives the tiles that changed in that frame and not in
  // this one, copied rather than scaled again: in play most tiles that change, change in
  // frames that follow one another.
  std::vector<OutputRect> Redraw(CpuCanvas& canvas, WorkCrew* crew,
                                 const ScaledOutput* twin = nullptr);
  const OutputRect& to() const { return to_; }

 private:
  // The output pixels along one axis that sample canvas pixels [c0, c1) of `size`.
  static void OutputSpan(int32_t c0, int32_t c1, int32_t size, int32_t outSize, int32_t& o0,
                         int32_t& o1);
  pixman_image_t* pixels_;
  OutputRect to_;
  int32_t canvasWidth_, canvasHeight_, tile_;
  int32_t tilesX_, tilesY_;
  std::vector<uint8_t> lacking_;
  std::vector<uint8_t> latest_;  // the tiles that changed in the last note
  // Each worker composites through images of its own, so no pixman image is shared between
  // threads.
  // An output of another layout than the canvas's (16 or 30 bits) is scaled into strips of
  // the canvas's layout first and converted from there: pixman's fast bilinear passes write
  // 32-bit pixels only.
  struct Views {
    pixman_image_t* source = nullptr;
    pixman_image_t* target = nullptr;
    std::vector<uint32_t> strip;
    pixman_image_t* stripImage = nullptr;  // null when the output takes the canvas's layout
    std::vector<uint16_t> rows;            // the two-pass scale's own
  };
  // The slices of the rectangles to scale, in groups that each go to one worker at a time.
  struct Parts {
    std::vector<OutputRect> slices;
    std::vector<size_t> groups;  // where each group of slices begins, and the end
  };
  std::vector<OutputRect> RectsOf(const std::vector<uint8_t>& tiles) const;
  bool Twins(const ScaledOutput& twin) const;
  void CopyFrom(const ScaledOutput& twin, const std::vector<OutputRect>& rects);
  static Parts ShareOut(const std::vector<OutputRect>& rects, int32_t workers);
  void KeepViews(const CpuCanvas& canvas, int32_t workers);
  void ScaleSlice(Views& v, const OutputRect& p) const;
  void FreeViews();
  std::vector<Views> views_;
  uint32_t* viewedCanvas_ = nullptr;
  // Scaled up by 2.5 or more (3840 x 2160 and larger), the two-pass scale takes some 0.9 of
  // pixman's time at 2.8 and 0.8 at 5.6 for the very same pixels (bilinear.h); below that
  // pixman's own pass is as fast or faster. Null: pixman scales.
  std::unique_ptr<SeparableBilinear> twoPass_;
};

}  // namespace platform
