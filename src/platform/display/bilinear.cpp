#include "platform/display/bilinear.h"

#include <pixman.h>

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KRELLIX_SSE2 1
#endif

namespace platform {
namespace {
constexpr int32_t kWeightBits = 7;  // pixman's bilinear weights
constexpr int32_t kOne = 1 << kWeightBits;

// Where pixman's bilinear pass samples output pixel 0 along an axis scaled by `unit` (16.16):
// the pixel's centre through the transform, less half a pixel.
int32_t StartOf(pixman_fixed_t unit, bool vertical) {
  pixman_transform_t t;
  pixman_transform_init_scale(&t, unit, unit);
  pixman_vector_t v{{pixman_fixed_1 / 2, pixman_fixed_1 / 2, pixman_fixed_1}};
  pixman_transform_point_3d(&t, &v);
  return v.vector[vertical ? 1 : 0] - pixman_fixed_1 / 2;
}
}  // namespace

std::unique_ptr<SeparableBilinear> SeparableBilinear::Make(int32_t canvasWidth,
                                                           int32_t canvasHeight, int32_t outWidth,
                                                           int32_t outHeight) {
#ifdef KRELLIX_SSE2
  if (canvasWidth > 0 && canvasHeight > 0 && outWidth > 0 && outHeight > 0)
    return std::make_unique<SeparableBilinear>(canvasWidth, canvasHeight, outWidth, outHeight);
#endif
  (void)canvasWidth, (void)canvasHeight, (void)outWidth, (void)outHeight;
  return nullptr;
}

SeparableBilinear::SeparableBilinear(int32_t canvasWidth, int32_t canvasHeight, int32_t outWidth,
                                     int32_t outHeight)
    : canvasWidth_(canvasWidth),
      canvasHeight_(canvasHeight),
      outWidth_(outWidth),
      outHeight_(outHeight),
      column_(static_cast<size_t>(outWidth)),
      weights_(static_cast<size_t>(outWidth)) {
  const pixman_fixed_t unitX = pixman_double_to_fixed(double(canvasWidth) / outWidth);
  unitY_ = pixman_double_to_fixed(double(canvasHeight) / outHeight);
  startY_ = StartOf(unitY_, true);
  int64_t vx = StartOf(unitX, false);
  for (size_t x = 0; x < column_.size(); ++x, vx += unitX) {
    const auto left = static_cast<int32_t>(vx >> 16);
    int32_t right = static_cast<int32_t>((vx >> (16 - kWeightBits)) & (kOne - 1));
    // Beyond either edge the edge's pixel stands alone, as pixman pads.
    int32_t c = left;
    if (left < 0 || left >= canvasWidth - 1) {
      c = std::clamp(left, 0, canvasWidth - 1);
      right = 0;
    }
    column_[x] = c;
    weights_[x] = (right << 16) | (kOne - right);
  }
}

void SeparableBilinear::Scale(const uint32_t* canvas, const OutputRect& part, uint32_t* out,
                              int32_t outStride, std::vector<uint16_t>& scratch) const {
#ifdef KRELLIX_SSE2
  if (part.w <= 0 || part.h <= 0) return;
  const int32_t x0 = std::clamp(part.x, 0, outWidth_),
                x1 = std::clamp(part.x + part.w, 0, outWidth_);
  if (x0 >= x1) return;
  // The canvas columns this part reaches, and one more that a pixel at the edge reads with a
  // weight of 0.
  const int32_t lo = column_[size_t(x0)];
  const int32_t hi = std::min(column_[size_t(x1 - 1)] + 1, canvasWidth_ - 1);
  const int32_t n = hi - lo + 1;
  // The blend, 4 channels of 16 bits a column, then the pairs, 8 a column (and room to align).
  scratch.resize(size_t(n + 1) * 4 + size_t(n) * 8 + 8);
  uint16_t* blend = scratch.data();
  const __m128i zero = _mm_setzero_si128();
  for (int32_t y = part.y; y < part.y + part.h; ++y) {
    const int64_t vy = int64_t{startY_} + int64_t{y} * unitY_;
    const auto row = static_cast<int32_t>(vy >> 16);
    const auto below = static_cast<int16_t>((vy >> (16 - kWeightBits)) & (kOne - 1));
    const uint32_t* top = canvas + int64_t{std::clamp(row, 0, canvasHeight_ - 1)} * canvasWidth_;
    const uint32_t* bottom =
        canvas + int64_t{std::clamp(row + 1, 0, canvasHeight_ - 1)} * canvasWidth_;
    // The first pass: the two rows blended, 16 bits a channel (at most 255 x 128).
    const __m128i wt = _mm_set1_epi16(static_cast<int16_t>(kOne - below));
    const __m128i wb = _mm_set1_epi16(below);
    int32_t c = 0;
    for (; c + 4 <= n; c += 4) {
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + lo + c));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + lo + c));
      const __m128i l = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wt),
                                      _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb));
      const __m128i h = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wt),
                                      _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(blend + 4 * c), l);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(blend + 4 * c + 8), h);
    }
    for (; c < n; ++c) {
      const uint32_t t = top[lo + c], b = bottom[lo + c];
      for (int32_t k = 0; k < 4; ++k)
        blend[4 * c + k] = static_cast<uint16_t>(((t >> (8 * k)) & 255) * uint32_t(kOne - below) +
                                                 ((b >> (8 * k)) & 255) * uint32_t(below));
    }
    // Each column beside its right neighbour, channel by channel, for the second pass.
    __m128i* pairs = reinterpret_cast<__m128i*>(blend + 4 * (n + 1));
    for (c = 0; c + 1 < n; ++c) {
      const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blend + 4 * c));
      _mm_storeu_si128(pairs + c, _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8)));
    }
    {  // the last column, whose right neighbour weighs nothing
      const __m128i one = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(blend + 4 * c));
      _mm_storeu_si128(pairs + c, _mm_unpacklo_epi16(one, one));
    }
    // The second pass: two neighbours of the blend, per channel, truncated as pixman does.
    uint32_t* o = out + int64_t{y - part.y} * outStride;
    auto pixel = [&](int32_t at) {
      const __m128i mixed = _mm_madd_epi16(_mm_loadu_si128(pairs + (column_[size_t(at)] - lo)),
                                           _mm_set1_epi32(weights_[size_t(at)]));
      return _mm_srli_epi32(mixed, 2 * kWeightBits);
    };
    int32_t x = x0;
    for (; x + 4 <= x1; x += 4) {
      const __m128i a = _mm_packs_epi32(pixel(x), pixel(x + 1));
      const __m128i b = _mm_packs_epi32(pixel(x + 2), pixel(x + 3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + (x - x0)), _mm_packus_epi16(a, b));
    }
    for (; x < x1; ++x) {
      const __m128i one = _mm_packs_epi32(pixel(x), zero);
      o[x - x0] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(one, one)));
    }
  }
#else
  // Never made here (Make gives none); the sizes and steps are read by the vector code only.
  (void)canvas, (void)part, (void)out, (void)outStride, (void)scratch;
  (void)canvasWidth_, (void)canvasHeight_, (void)outWidth_, (void)outHeight_, (void)unitY_,
      (void)startY_;
#endif
}

}  // namespace platform
