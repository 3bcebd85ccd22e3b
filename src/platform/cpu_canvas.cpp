#include "platform/cpu_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/draw.h"

namespace platform {
namespace {

pixman_image_t* Wrap(pixman_format_code_t format, int32_t w, int32_t h, uint32_t* pixels,
                     bool filtered) {
  pixman_image_t* image = pixman_image_create_bits(format, w, h, pixels, w * 4);
  if (image == nullptr) return nullptr;
  // Sampling at a frame's edge repeats the edge, never what lies beyond it.
  pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
  pixman_image_set_filter(image, filtered ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr,
                          0);
  return image;
}

uint32_t Premultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  auto c = [&](int shift) { return ((((p >> shift) & 255u) * a + 127u) / 255u) << shift; };
  return (a << 24) | c(16) | c(8) | c(0);
}

pixman_image_t* SolidColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const pixman_color_t colour{static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                              static_cast<uint16_t>(b * 257), static_cast<uint16_t>(a * 257)};
  return pixman_image_create_solid_fill(&colour);
}

// The first pixel whose centre lies at or after `edge`.
int32_t FirstCentre(double edge, int32_t limit) {
  return static_cast<int32_t>(std::clamp(std::ceil(edge - 0.5), 0.0, double(limit)));
}

constexpr size_t kTintsKept = 8;    // colours per image: all the text colours of one screen
constexpr double kLimit = 30000.0;  // within pixman's 16.16 fixed point

InkBox FindInk(const std::vector<uint32_t>& pixels, int32_t w, int32_t h) {
  InkBox box{w, h, 0, 0};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] >>
           24) == 0)
        continue;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
             std::max(box.y1, y + 1)};
    }
  }
  return box;
}

void Unref(std::vector<pixman_image_t*>& images) {
  for (pixman_image_t*& image : images) {
    if (image != nullptr) pixman_image_unref(image);
    image = nullptr;
  }
}

// The frame tinted by the state's colour: tinting is linear, so the frame is tinted at its own
// size and then sampled. Kept for the colours last drawn in; null when pixman fails.
pixman_image_t* Tinted(CpuFrames& frames, const Image& image, size_t f, pixman_image_t* source,
                       bool solid, const DrawState& state) {
  const uint32_t key = (solid ? 1u << 24 : 0u) | uint32_t{state.r} << 16 | uint32_t{state.g} << 8 |
                       uint32_t{state.b};
  auto it = std::find_if(frames.tinted.begin(), frames.tinted.end(),
                         [&](const TintedFrames& t) { return t.key == key; });
  if (it == frames.tinted.end()) {
    if (frames.tinted.size() < kTintsKept) {
      it = frames.tinted.insert(frames.tinted.end(), TintedFrames{});
    } else {
      it = std::min_element(
          frames.tinted.begin(), frames.tinted.end(),
          [](const TintedFrames& a, const TintedFrames& b) { return a.used < b.used; });
      Unref(it->images);
    }
    it->key = key;
    it->pixels.assign(frames.mixed.size(), {});
    it->images.assign(frames.mixed.size(), nullptr);
  }
  it->used = frames.draws;
  if (it->images[f] != nullptr) return it->images[f];
  std::vector<uint32_t>& pixels = it->pixels[f];
  pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  pixman_image_t* tinted =
      Wrap(PIXMAN_a8r8g8b8, image.width, image.height, pixels.data(), image.filtered());
  pixman_image_t* tint = SolidColour(state.r, state.g, state.b, 255);
  if (tinted == nullptr || tint == nullptr) {
    if (tinted != nullptr) pixman_image_unref(tinted);
    if (tint != nullptr) pixman_image_unref(tint);
    return nullptr;
  }
  pixman_image_set_component_alpha(tint, 1);
  pixman_image_set_transform(source, nullptr);
  pixman_image_composite32(PIXMAN_OP_SRC, source, tint, tinted, 0, 0, 0, 0, 0, 0, image.width,
                           image.height);
  pixman_image_unref(tint);
  it->images[f] = tinted;
  return tinted;
}

// Narrows the pixels [p0, p1) along one axis to those whose samples can reach the frame's ink
// [i0, i1) (of a frame `size` long drawn from `d` at scale `s`): mixing a transparent sample
// leaves the canvas as it was. A sample at frame position u (pixel centres at the halves)
// blends the pixels either side of u - 1/2, so it reaches the ink only within
// [i0 - 1/2, i1 + 1/2); an eighth more allows for the fixed point's rounding. A side where the
// ink meets the frame's edge stays, since sampling repeats the edge beyond it.
void NarrowToInk(int32_t i0, int32_t i1, int32_t size, double d, double s, int32_t limit,
                 int32_t& p0, int32_t& p1) {
  constexpr double kReach = 0.625;
  constexpr double kFar = std::numeric_limits<double>::infinity();
  double a = i0 > 0 ? d + (i0 - kReach) * s : -kFar * s;
  double b = i1 < size ? d + (i1 + kReach) * s : kFar * s;
  if (a > b) std::swap(a, b);
  p0 = std::max(p0, FirstCentre(a, limit));
  p1 = std::min(p1, FirstCentre(b, limit));
}

}  // namespace

CpuFrames::~CpuFrames() {
  Unref(mixed);
  Unref(solid);
  for (TintedFrames& t : tinted) Unref(t.images);
}

std::unique_ptr<CpuFrames> MakeCpuFrames(const Image& image) {
  auto frames = std::make_unique<CpuFrames>();
  const int32_t w = image.width, h = image.height;
  // A picture without an alpha channel is opaque unless its mask made some of it clear.
  frames->opaque = std::all_of(image.frames.begin(), image.frames.end(), [](const Frame& f) {
    return std::all_of(f.pixels.begin(), f.pixels.end(), [](uint32_t p) { return p >> 24 == 255; });
  });
  for (const Frame& f : image.frames) {
    // Written as they are, the colours alone; the picture's own pixels serve.
    auto* own = const_cast<uint32_t*>(f.pixels.data());
    pixman_image_t* solid = Wrap(PIXMAN_x8r8g8b8, w, h, own, image.filtered());
    frames->solid.push_back(solid);
    frames->ink.push_back(frames->opaque ? InkBox{0, 0, w, h} : FindInk(f.pixels, w, h));
    if (frames->opaque) {
      frames->mixed.push_back(solid != nullptr ? pixman_image_ref(solid) : nullptr);
      continue;
    }
    std::vector<uint32_t>& pre = frames->premultiplied.emplace_back(f.pixels.size());
    std::transform(f.pixels.begin(), f.pixels.end(), pre.begin(), Premultiply);
    frames->mixed.push_back(Wrap(PIXMAN_a8r8g8b8, w, h, pre.data(), image.filtered()));
  }
  return frames;
}

CpuCanvas::CpuCanvas(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u),
      inked_(static_cast<size_t>(std::max(height, 0)), Span{0, 0}),
      changed_(static_cast<size_t>(std::max(height, 0)), Span{0, width}) {
  image_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, pixels_.data(), width * 4);
}

CpuCanvas::~CpuCanvas() {
  if (image_ != nullptr) pixman_image_unref(image_);
  for (pixman_image_t* mask : alphaMasks_)
    if (mask != nullptr) pixman_image_unref(mask);
}

std::vector<uint32_t> CpuCanvas::Read() const {
  std::vector<uint32_t> pixels = pixels_;
  for (uint32_t& p : pixels) p |= 0xFF000000u;  // the canvas is shown opaque
  return pixels;
}

namespace {
void Widen(int32_t& a0, int32_t& a1, int32_t b0, int32_t b1) {
  if (b0 >= b1) return;
  if (a0 >= a1) {
    a0 = b0, a1 = b1;
    return;
  }
  a0 = std::min(a0, b0);
  a1 = std::max(a1, b1);
}
}  // namespace

void CpuCanvas::Mark(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (auto y = static_cast<size_t>(y0); y < static_cast<size_t>(y1); ++y) {
    Widen(inked_[y].x0, inked_[y].x1, x0, x1);
    Widen(changed_[y].x0, changed_[y].x1, x0, x1);
  }
}

void CpuCanvas::Clear() {
  // Outside what was drawn since the last clear, the canvas is black already.
  for (size_t y = 0; y < inked_.size(); ++y) {
    Span& ink = inked_[y];
    if (ink.x0 >= ink.x1) continue;
    uint32_t* row = pixels_.data() + y * static_cast<size_t>(width_);
    std::fill(row + ink.x0, row + ink.x1, 0xFF000000u);
    Widen(changed_[y].x0, changed_[y].x1, ink.x0, ink.x1);
    ink = {0, 0};
  }
}

uint32_t* CpuCanvas::WritablePixels() {
  Mark(0, 0, width_, height_);
  return pixels_.data();
}

const TileChanges& CpuCanvas::TakeChanges() {
  const int32_t t = kTileSize;
  changes_.tilesX = (width_ + t - 1) / t;
  changes_.tilesY = (height_ + t - 1) / t;
  changes_.changed.assign(static_cast<size_t>(changes_.tilesX) * size_t(changes_.tilesY), 0);
  if (shown_.size() != pixels_.size()) {
    shown_ = pixels_;
    std::fill(changes_.changed.begin(), changes_.changed.end(), 1);
    for (Span& row : changed_) row = {0, 0};
    return changes_;
  }
  const auto w = static_cast<size_t>(width_);
  for (int32_t ty = 0; ty < changes_.tilesY; ++ty) {
    uint8_t* changed = &changes_.changed[static_cast<size_t>(ty) * size_t(changes_.tilesX)];
    const int32_t y0 = ty * t, y1 = std::min(height_, y0 + t);
    // Only the columns drawn or cleared in this band's rows can differ from the frame shown.
    int32_t cx0 = 0, cx1 = 0;
    for (int32_t y = y0; y < y1; ++y) {
      Span& row = changed_[static_cast<size_t>(y)];
      Widen(cx0, cx1, row.x0, row.x1);
      row = {0, 0};
    }
    if (cx0 >= cx1) continue;
    const int32_t tx0 = cx0 / t, tx1 = (cx1 + t - 1) / t;
    // Row by row: a row that is as it was costs one comparison (the C library's, in vector
    // code); in one that is not, each tile not yet found changed is compared on its own.
    const size_t span0 = size_t(tx0 * t), span1 = std::min(w, size_t(tx1 * t));
    for (int32_t y = y0; y < y1; ++y) {
      const uint32_t* now = &pixels_[size_t(y) * w];
      const uint32_t* before = &shown_[size_t(y) * w];
      if (std::memcmp(now + span0, before + span0, (span1 - span0) * sizeof(uint32_t)) == 0)
        continue;
      for (int32_t tx = tx0; tx < tx1; ++tx) {
        if (changed[tx] != 0) continue;
        const size_t x0 = size_t(tx * t), x1 = std::min(w, x0 + size_t(t));
        changed[tx] = std::memcmp(now + x0, before + x0, (x1 - x0) * sizeof(uint32_t)) != 0;
      }
    }
    for (int32_t tx = tx0; tx < tx1; ++tx) {
      if (changed[tx] == 0) continue;
      const auto x0 = static_cast<size_t>(tx * t);
      const size_t bytes = (std::min<size_t>(w, x0 + size_t(t)) - x0) * sizeof(uint32_t);
      for (int32_t y = y0; y < y1; ++y)
        std::memcpy(&shown_[size_t(y) * w + x0], &pixels_[size_t(y) * w + x0], bytes);
    }
  }
  return changes_;
}

PixelRect CpuCanvas::Reach(PixelRect changed, int32_t w, int32_t h) const {
  // Output pixel i samples the canvas about (i + 1/2) * size / out - 1/2 and mixes the two
  // pixels either side: it reaches [c0, c1) when that lies within (c0 - 1, c1). A pixel more
  // on each side covers the fixed point's rounding.
  auto reach = [](int32_t c0, int32_t c1, int32_t size, int32_t out, int32_t& o0, int32_t& o1) {
    if (out == size) {
      o0 = c0, o1 = c1;
      return;
    }
    const double k = double(out) / double(size);
    o0 = std::clamp(static_cast<int32_t>(std::floor((c0 - 1) * k)) - 1, 0, out);
    o1 = std::clamp(static_cast<int32_t>(std::ceil((c1 + 1) * k)) + 1, 0, out);
  };
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  reach(changed.x, changed.x + changed.w, width_, w, x0, x1);
  reach(changed.y, changed.y + changed.h, height_, h, y0, y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

void CpuCanvas::DrawFrame(CpuFrames& frames, const Image& image, int32_t frame, float x, float y,
                          const DrawState& state) {
  const auto f = static_cast<size_t>(frame);
  if (image_ == nullptr || frame < 0 || f >= frames.mixed.size()) return;
  const bool solid = state.blend == kSolidBlend;
  if (!solid && state.alpha == 0) return;  // mixing with no alpha leaves the canvas as it was
  const double sx = state.sx, sy = state.sy;
  const double w = image.width * sx, h = image.height * sy;
  if (!(w != 0.0 && h != 0.0)) return;
  // The scale works about the handle; a negative scale mirrors the frame about it.
  const double dx = double(x) - double(image.handleX) * sx;
  const double dy = double(y) - double(image.handleY) * sy;
  // The pixels whose centres the frame covers.
  int32_t x0 = FirstCentre(std::min(dx, dx + w), width_);
  int32_t x1 = FirstCentre(std::max(dx, dx + w), width_);
  int32_t y0 = FirstCentre(std::min(dy, dy + h), height_);
  int32_t y1 = FirstCentre(std::max(dy, dy + h), height_);
  if (x0 >= x1 || y0 >= y1) return;
  // Mixed, only the pixels that the frame's ink reaches can change.
  const InkBox* ink = !solid && !frames.opaque ? &frames.ink[f] : nullptr;
  if (ink != nullptr && (ink->x0 >= ink->x1 || ink->y0 >= ink->y1)) return;

  pixman_image_t* source = solid ? frames.solid[f] : frames.mixed[f];
  if (source == nullptr) return;
  ++frames.draws;
  if (state.r != 255 || state.g != 255 || state.b != 255) {
    source = Tinted(frames, image, f, source, solid, state);
    if (source == nullptr) return;
  }

  int32_t srcX = 0, srcY = 0;
  if (sx == 1.0 && sy == 1.0 && dx == std::floor(dx) && dy == std::floor(dy)) {
    // Whole pixels at its own size: a straight copy of the frame's pixels.
    pixman_image_set_transform(source, nullptr);
    const auto ix = static_cast<int32_t>(dx), iy = static_cast<int32_t>(dy);
    if (ink != nullptr) {
      x0 = std::max(x0, ix + ink->x0);
      x1 = std::min(x1, ix + ink->x1);
      y0 = std::max(y0, iy + ink->y0);
      y1 = std::min(y1, iy + ink->y1);
    }
    srcX = x0 - ix;
    srcY = y0 - iy;
  } else {
    // Canvas position to frame position: (p - d) / s.
    const double ix = 1.0 / sx, iy = 1.0 / sy;
    const double tx = -dx * ix, ty = -dy * iy;
    pixman_transform_t t{};
    t.matrix[0][0] = pixman_double_to_fixed(std::clamp(ix, -kLimit, kLimit));
    t.matrix[0][2] = pixman_double_to_fixed(std::clamp(tx, -kLimit, kLimit));
    t.matrix[1][1] = pixman_double_to_fixed(std::clamp(iy, -kLimit, kLimit));
    t.matrix[1][2] = pixman_double_to_fixed(std::clamp(ty, -kLimit, kLimit));
    t.matrix[2][2] = pixman_fixed_1;
    pixman_image_set_transform(source, &t);
    // Where the transform is clamped it no longer follows the frame: nothing is narrowed.
    const bool faithful =
        std::max({std::abs(ix), std::abs(iy), std::abs(tx), std::abs(ty)}) < kLimit;
    if (ink != nullptr && faithful) {
      NarrowToInk(ink->x0, ink->x1, image.width, dx, sx, width_, x0, x1);
      NarrowToInk(ink->y0, ink->y1, image.height, dy, sy, height_, y0, y1);
    }
    srcX = x0;
    srcY = y0;
  }
  if (x0 >= x1 || y0 >= y1) return;
  pixman_image_t* mask = nullptr;
  if (!solid && state.alpha != 255) {
    pixman_image_t*& kept = alphaMasks_[state.alpha];
    if (kept == nullptr) kept = SolidColour(0, 0, 0, state.alpha);
    mask = kept;
  }
  Mark(x0, y0, x1, y1);
  pixman_image_composite32(solid ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, source, mask, image_, srcX, srcY,
                           0, 0, x0, y0, x1 - x0, y1 - y0);
}

void CpuCanvas::ScaleInto(pixman_image_t* output, int32_t x, int32_t y, int32_t w, int32_t h) {
  ScaleInto(output, x, y, w, h, {0, 0, w, h});
}

void CpuCanvas::ScaleInto(pixman_image_t* output, int32_t x, int32_t y, int32_t w, int32_t h,
                          PixelRect part) {
  if (image_ == nullptr || output == nullptr || w <= 0 || h <= 0) return;
  // Within the rectangle; the source is offset by the part's corner, so that every pixel is
  // sampled where the whole pass samples it.
  const int32_t px0 = std::clamp(part.x, 0, w), px1 = std::clamp(part.x + part.w, 0, w);
  const int32_t py0 = std::clamp(part.y, 0, h), py1 = std::clamp(part.y + part.h, 0, h);
  if (px0 >= px1 || py0 >= py1) return;
  if (w == width_ && h == height_) {
    pixman_image_composite32(PIXMAN_OP_SRC, image_, nullptr, output, px0, py0, 0, 0, x + px0,
                             y + py0, px1 - px0, py1 - py0);
    return;
  }
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(width_) / w),
                              pixman_double_to_fixed(double(height_) / h));
  pixman_image_set_transform(image_, &t);
  pixman_image_set_filter(image_, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(image_, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, image_, nullptr, output, px0, py0, 0, 0, x + px0, y + py0,
                           px1 - px0, py1 - py0);
  pixman_image_set_transform(image_, nullptr);
  pixman_image_set_filter(image_, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_repeat(image_, PIXMAN_REPEAT_NONE);
}

}  // namespace platform
