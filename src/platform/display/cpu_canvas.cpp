#include "platform/display/cpu_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/display/draw.h"

namespace platform {
namespace {

// A tile's signature just after a clear, and one more value folded into a signature: the
// value is scrambled before it meets the signature, so that values alike in their bits do not
// cancel out.
constexpr uint64_t kClearTile = 0x6a09e667f3bcc908ull;
uint64_t Scramble(uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  return h ^ (h >> 31);
}
uint64_t Fold(uint64_t signature, uint64_t value) {
  return Scramble(signature ^ Scramble(value + 0x9e3779b97f4a7c15ull));
}
// Along one axis of a transformed draw (canvas pixel to frame position: scale, then offset,
// in 16.16 fixed point), what decides where each covered pixel samples the frame. At a scale
// of 1 every pixel samples one whole step on from the last, so the offset decides it alone,
// and only as finely as the sampling sees it: the frame's pixel for nearest sampling, and for
// bilinear the pixel and the 7-bit weight between it and the next. Stars that creep by less
// than that draw the same pixels, and their tiles need not be shown again.
constexpr int32_t kBilinearWeightBits = 7;
uint64_t Placement(pixman_fixed_t scale, pixman_fixed_t offset, bool filtered) {
  if (scale != pixman_fixed_1) return uint64_t(uint32_t(scale)) << 32 | uint32_t(offset);
  // Bilinear samples at the pixel centre less half a pixel, nearest one unit below it.
  const int64_t at = filtered ? int64_t{offset} >> (16 - kBilinearWeightBits)
                              : (int64_t{offset} + pixman_fixed_1 / 2 - pixman_fixed_e) >> 16;
  return uint64_t{1} << 63 | uint64_t(filtered) << 62 | (uint64_t(at) & 0xFFFFFFFFull);
}

// The signature of a picture's frames: their size and every pixel.
uint64_t PictureSignature(const Image& image) {
  uint64_t h =
      Fold(Fold(kClearTile, uint64_t(uint32_t(image.width))), uint64_t(uint32_t(image.height)));
  for (const Frame& f : image.frames) {
    h = Fold(h, f.pixels.size());
    const uint32_t* p = f.pixels.data();
    size_t i = 0;
    for (; i + 2 <= f.pixels.size(); i += 2) h = Fold(h, uint64_t(p[i]) << 32 | p[i + 1]);
    if (i < f.pixels.size()) h = Fold(h, p[i]);
  }
  return h;
}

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
  frames->signature = PictureSignature(image);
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
      tilesX_((std::max(width, 0) + kTileSize - 1) / kTileSize),
      tilesY_((std::max(height, 0) + kTileSize - 1) / kTileSize),
      drawn_(static_cast<size_t>(tilesX_) * static_cast<size_t>(tilesY_), kClearTile) {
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

void CpuCanvas::Mark(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint64_t draw, bool replaces) {
  for (auto y = static_cast<size_t>(y0); y < static_cast<size_t>(y1); ++y)
    Widen(inked_[y].x0, inked_[y].x1, x0, x1);
  auto within = [](int32_t t, int32_t a0, int32_t a1, int32_t size) {
    return t * kTileSize >= a0 && std::min(size, (t + 1) * kTileSize) <= a1;
  };
  for (int32_t ty = y0 / kTileSize; ty <= (y1 - 1) / kTileSize; ++ty)
    for (int32_t tx = x0 / kTileSize; tx <= (x1 - 1) / kTileSize; ++tx) {
      uint64_t& tile = drawn_[static_cast<size_t>(ty) * size_t(tilesX_) + size_t(tx)];
      // Written over whole, a tile holds this draw's pixels alone, whatever it held before: a
      // screen that draws its background over everything each frame needs no clear.
      const bool whole = replaces && within(tx, x0, x1, width_) && within(ty, y0, y1, height_);
      tile = Fold(whole ? kClearTile : tile, draw);
    }
}

void CpuCanvas::Clear() {
  // Outside what was drawn since the last clear, the canvas is black already.
  for (size_t y = 0; y < inked_.size(); ++y) {
    Span& ink = inked_[y];
    if (ink.x0 >= ink.x1) continue;
    uint32_t* row = pixels_.data() + y * static_cast<size_t>(width_);
    std::fill(row + ink.x0, row + ink.x1, 0xFF000000u);
    ink = {0, 0};
  }
  std::fill(drawn_.begin(), drawn_.end(), kClearTile);
}

uint32_t* CpuCanvas::WritablePixels() {
  if (beforeWrites_.empty()) beforeWrites_ = pixels_;
  for (Span& ink : inked_) ink = {0, width_};
  return pixels_.data();
}

const TileChanges& CpuCanvas::TakeChanges() {
  changes_.tilesX = tilesX_;
  changes_.tilesY = tilesY_;
  changes_.changed.assign(drawn_.size(), 0);
  const bool first = shown_.size() != drawn_.size();
  for (size_t i = 0; i < drawn_.size(); ++i) changes_.changed[i] = first || drawn_[i] != shown_[i];
  shown_ = drawn_;
  if (beforeWrites_.empty()) return changes_;
  // Written directly: each tile not yet found changed is compared with its pixels before.
  const auto w = static_cast<size_t>(width_);
  for (int32_t ty = 0; ty < tilesY_; ++ty) {
    uint8_t* changed = &changes_.changed[static_cast<size_t>(ty) * size_t(tilesX_)];
    for (int32_t y = ty * kTileSize; y < std::min(height_, (ty + 1) * kTileSize); ++y) {
      const uint32_t* now = &pixels_[size_t(y) * w];
      const uint32_t* before = &beforeWrites_[size_t(y) * w];
      for (int32_t tx = 0; tx < tilesX_; ++tx) {
        if (changed[tx] != 0) continue;
        const size_t x0 = size_t(tx * kTileSize), x1 = std::min(w, x0 + size_t(kTileSize));
        changed[tx] = std::memcmp(now + x0, before + x0, (x1 - x0) * sizeof(uint32_t)) != 0;
      }
    }
  }
  beforeWrites_.clear();
  beforeWrites_.shrink_to_fit();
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

namespace {

// The canvas pixels a frame covers, where in the frame they start, and where the frame's pixels
// land as far as the drawing can tell (`placement`).
struct Cover {
  int32_t x0, y0, x1, y1;
  int32_t srcX = 0, srcY = 0;
  uint64_t placement = 0;
};

// At its own size on whole pixels: a straight copy of the frame's pixels.
void PlaceAtOwnSize(pixman_image_t* source, double dx, double dy, const InkBox* ink, Cover& c) {
  pixman_image_set_transform(source, nullptr);
  const auto ix = static_cast<int32_t>(dx), iy = static_cast<int32_t>(dy);
  if (ink != nullptr) {
    c.x0 = std::max(c.x0, ix + ink->x0);
    c.x1 = std::min(c.x1, ix + ink->x1);
    c.y0 = std::max(c.y0, iy + ink->y0);
    c.y1 = std::min(c.y1, iy + ink->y1);
  }
  c.srcX = c.x0 - ix;
  c.srcY = c.y0 - iy;
  c.placement = Fold(Fold(kClearTile, uint64_t(uint32_t(c.srcX))), uint64_t(uint32_t(c.srcY)));
}

// Scaled, mirrored or between pixels: the frame sampled through a transform from canvas
// position to frame position, (p - d) / s.
void PlaceTransformed(pixman_image_t* source, const Image& image, double dx, double dy, double sx,
                      double sy, const InkBox* ink, int32_t canvasW, int32_t canvasH, Cover& c) {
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
  const bool faithful = std::max({std::abs(ix), std::abs(iy), std::abs(tx), std::abs(ty)}) < kLimit;
  if (ink != nullptr && faithful) {
    NarrowToInk(ink->x0, ink->x1, image.width, dx, sx, canvasW, c.x0, c.x1);
    NarrowToInk(ink->y0, ink->y1, image.height, dy, sy, canvasH, c.y0, c.y1);
  }
  c.srcX = c.x0;
  c.srcY = c.y0;
  c.placement = Fold(Fold(kClearTile, Placement(t.matrix[0][0], t.matrix[0][2], image.filtered())),
                     Placement(t.matrix[1][1], t.matrix[1][2], image.filtered()));
}

// Everything the pixels of one draw follow from: the picture and frame, how they are mixed,
// the pixels covered and where in the frame each one samples.
uint64_t DrawSignature(uint64_t picture, size_t frame, bool solid, const DrawState& state,
                       bool masked, const Cover& c) {
  uint64_t draw = Fold(picture, frame);
  for (const uint64_t v : {uint64_t(solid),
                           uint64_t(state.r) << 24 | uint64_t(state.g) << 16 |
                               uint64_t(state.b) << 8 | (masked ? state.alpha : 255u),
                           uint64_t(uint32_t(c.x0)) << 32 | uint32_t(c.y0),
                           uint64_t(uint32_t(c.x1)) << 32 | uint32_t(c.y1), c.placement})
    draw = Fold(draw, v);
  return draw;
}

}  // namespace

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
  Cover c{FirstCentre(std::min(dx, dx + w), width_), FirstCentre(std::min(dy, dy + h), height_),
          FirstCentre(std::max(dx, dx + w), width_), FirstCentre(std::max(dy, dy + h), height_)};
  if (c.x0 >= c.x1 || c.y0 >= c.y1) return;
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
  if (sx == 1.0 && sy == 1.0 && dx == std::floor(dx) && dy == std::floor(dy))
    PlaceAtOwnSize(source, dx, dy, ink, c);
  else
    PlaceTransformed(source, image, dx, dy, sx, sy, ink, width_, height_, c);
  if (c.x0 >= c.x1 || c.y0 >= c.y1) return;
  pixman_image_t* mask = nullptr;
  if (!solid && state.alpha != 255) {
    pixman_image_t*& kept = alphaMasks_[state.alpha];
    if (kept == nullptr) kept = SolidColour(0, 0, 0, state.alpha);
    mask = kept;
  }
  Mark(c.x0, c.y0, c.x1, c.y1, DrawSignature(frames.signature, f, solid, state, mask != nullptr, c),
       solid);
  pixman_image_composite32(solid ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, source, mask, image_, c.srcX,
                           c.srcY, 0, 0, c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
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
