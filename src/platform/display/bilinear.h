// The canvas scaled bilinearly into an output in two passes, sampled as pixman samples it: the
// same positions in 16.16 fixed point, weights of 7 bits, the edges padded, each channel's sum
// truncated. Each output row first blends its two canvas rows along the canvas columns it
// reaches; each output pixel then blends two neighbours of that blend. Scaled up, the first
// pass works on fewer pixels than the output has, where pixman blends four canvas pixels for
// every output pixel; measured on the game's own frames it takes 0.92 of pixman's time at
// 3840 x 2160 and 0.8 at 7680 x 4320, and more than pixman's below 2.5 times the canvas, where
// pixman keeps the scale. Written with SSE2; where it is missing, none is made and pixman scales.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/scaled_output.h"

namespace platform {

class SeparableBilinear {
 public:
  // Null where the processor's vector instructions are not known here.
  static std::unique_ptr<SeparableBilinear> Make(int32_t canvasWidth, int32_t canvasHeight,
                                                 int32_t outWidth, int32_t outHeight);
  SeparableBilinear(int32_t canvasWidth, int32_t canvasHeight, int32_t outWidth, int32_t outHeight);
  // The output's pixels of `part` (in its own coordinates) from the canvas's x8r8g8b8 pixels
  // (a row of canvasWidth), written from `out` on, `outStride` pixels a row; `scratch` is the
  // caller's, one per thread.
  void Scale(const uint32_t* canvas, const OutputRect& part, uint32_t* out, int32_t outStride,
             std::vector<uint16_t>& scratch) const;

 private:
  int32_t canvasWidth_, canvasHeight_, outWidth_, outHeight_;
  int32_t unitY_, startY_;        // 16.16: the canvas row that output row 0 samples, and the step
  std::vector<int32_t> column_;   // per output column: the left canvas column it blends
  std::vector<int32_t> weights_;  // and the weights, left in the low 16 bits, right in the high
};

}  // namespace platform
