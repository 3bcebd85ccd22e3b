#include "platform/display/scaled_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/display/bilinear.h"
#include "platform/display/cpu_canvas.h"

namespace platform {
namespace {
constexpr int32_t kJoinPixels = 64;
constexpr int32_t kStripRows = 32;
}  // namespace

int32_t ScaleThreadsFor(int64_t outputPixels, int32_t cores) {
  constexpr int64_t kPixelsPerThread = 400000;
  const auto wanted = static_cast<int32_t>(outputPixels / kPixelsPerThread);
  return std::max(1, std::min({wanted, cores - 1, int32_t{8}}));
}

std::vector<OutputRect> Banded(const std::vector<OutputRect>& rects) {
  std::vector<int32_t> edges;
  for (const OutputRect& r : rects)
    if (r.w > 0 && r.h > 0) edges.insert(edges.end(), {r.y, r.y + r.h});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<OutputRect> bands;
  std::vector<std::pair<int32_t, int32_t>> spans, above;
  size_t aboveAt = 0;  // where the band above begins in `bands`
  int32_t aboveEnd = 0;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    const int32_t y0 = edges[i], y1 = edges[i + 1];
    spans.clear();
    for (const OutputRect& r : rects)
      if (r.w > 0 && r.y <= y0 && r.y + r.h >= y1) spans.emplace_back(r.x, r.x + r.w);
    std::sort(spans.begin(), spans.end());
    size_t joined = 0;  // spans that overlap or touch become one
    for (size_t k = 0; k < spans.size(); ++k) {
      if (joined > 0 && spans[k].first <= spans[joined - 1].second)
        spans[joined - 1].second = std::max(spans[joined - 1].second, spans[k].second);
      else
        spans[joined++] = spans[k];
    }
    spans.resize(joined);
    if (spans.empty()) continue;
    if (y0 == aboveEnd && spans == above) {  // the band above goes on down
      for (size_t k = 0; k < spans.size(); ++k) bands[aboveAt + k].h += y1 - y0;
    } else {
      aboveAt = bands.size();
      for (const auto& [x0, x1] : spans) bands.push_back({x0, y0, x1 - x0, y1 - y0});
      above = spans;
    }
    aboveEnd = y1;
  }
  return bands;
}

ScaledOutput::ScaledOutput(pixman_image_t* pixels, OutputRect to, int32_t canvasWidth,
                           int32_t canvasHeight, int32_t tileSize)
    : pixels_(pixels),
      to_(to),
      canvasWidth_(canvasWidth),
      canvasHeight_(canvasHeight),
      tile_(tileSize),
      tilesX_((canvasWidth + tileSize - 1) / tileSize),
      tilesY_((canvasHeight + tileSize - 1) / tileSize),
      lacking_(static_cast<size_t>(tilesX_) * static_cast<size_t>(tilesY_), 1),
      latest_(lacking_.size(), 1) {
  if (2 * int64_t{to.w} >= 5 * int64_t{canvasWidth} &&
      2 * int64_t{to.h} >= 5 * int64_t{canvasHeight})
    twoPass_ = SeparableBilinear::Make(canvasWidth, canvasHeight, to.w, to.h);
}

ScaledOutput::~ScaledOutput() { FreeViews(); }

void ScaledOutput::FreeViews() {
  for (Views& v : views_)
    for (pixman_image_t* image : {v.source, v.target, v.stripImage})
      if (image != nullptr) pixman_image_unref(image);
  views_.clear();
}

void ScaledOutput::Invalidate() { std::fill(lacking_.begin(), lacking_.end(), 1); }

void ScaledOutput::Note(const TileChanges& changes) {
  if (changes.tilesX != tilesX_ || changes.tilesY != tilesY_) {
    Invalidate();
    std::fill(latest_.begin(), latest_.end(), 1);
    return;
  }
  for (size_t i = 0; i < lacking_.size(); ++i) lacking_[i] |= changes.changed[i];
  latest_ = changes.changed;
}

// The twin holds what this output lacks from before the last note: it has the same pixels'
// size and layout, noted the same changes, and lacks none but those.
bool ScaledOutput::Twins(const ScaledOutput& twin) const {
  if (&twin == this || twin.pixels_ == nullptr || twin.latest_ != latest_ || twin.to_.x != to_.x ||
      twin.to_.y != to_.y || twin.to_.w != to_.w || twin.to_.h != to_.h ||
      twin.canvasWidth_ != canvasWidth_ || twin.canvasHeight_ != canvasHeight_ ||
      twin.tile_ != tile_ ||
      pixman_image_get_format(twin.pixels_) != pixman_image_get_format(pixels_) ||
      pixman_image_get_stride(twin.pixels_) != pixman_image_get_stride(pixels_) ||
      pixman_image_get_width(twin.pixels_) != pixman_image_get_width(pixels_) ||
      pixman_image_get_height(twin.pixels_) != pixman_image_get_height(pixels_))
    return false;
  for (size_t i = 0; i < lacking_.size(); ++i)
    if (twin.lacking_[i] > latest_[i]) return false;
  return true;
}

// The twin's pixels of the rectangles (in the canvas's rectangle of the output), row by row.
void ScaledOutput::CopyFrom(const ScaledOutput& twin, const std::vector<OutputRect>& rects) {
  const auto bytes = static_cast<size_t>(PIXMAN_FORMAT_BPP(pixman_image_get_format(pixels_)) / 8);
  const auto stride = static_cast<size_t>(pixman_image_get_stride(pixels_));
  auto* to = reinterpret_cast<uint8_t*>(pixman_image_get_data(pixels_));
  const auto* from = reinterpret_cast<const uint8_t*>(pixman_image_get_data(twin.pixels_));
  for (const OutputRect& r : rects)
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
      const size_t at = size_t(to_.y + y) * stride + size_t(to_.x + r.x) * bytes;
      std::memcpy(to + at, from + at, size_t(r.w) * bytes);
    }
}

void ScaledOutput::OutputSpan(int32_t c0, int32_t c1, int32_t size, int32_t outSize, int32_t& o0,
                              int32_t& o1) {
  if (size == outSize) {  // copied pixel for pixel
    o0 = c0;
    o1 = c1;
    return;
  }
  // Output pixel o samples canvas pixels p and p + 1, p = floor((o + 1/2) f - 1/2), f the
  // canvas size over the output's; it is to be redrawn when p lies in [c0 - 1, c1). A pixel
  // more on each side covers the rounding of pixman's fixed point.
  const double f = pixman_fixed_to_double(pixman_double_to_fixed(double(size) / outSize));
  auto first = [&](int32_t p) { return static_cast<int32_t>(std::ceil((p + 0.5) / f - 0.5)); };
  o0 = std::clamp(first(c0 - 1) - 1, 0, outSize);
  o1 = std::clamp(first(c1) + 1, 0, outSize);
}

// Runs of the tiles along each tile row, joined with the run just above when they span the same
// tiles (a whole canvas is a single rectangle), as the output's rectangles they reach.
std::vector<OutputRect> ScaledOutput::RectsOf(const std::vector<uint8_t>& tiles) const {
  struct Run {
    int32_t x0, x1, y0, y1;
  };
  std::vector<Run> runs;
  std::vector<size_t> above, here;  // the runs of the row above, of this row
  for (int32_t ty = 0; ty < tilesY_; ++ty) {
    here.clear();
    for (int32_t tx = 0; tx < tilesX_;) {
      if (tiles[static_cast<size_t>(ty * tilesX_ + tx)] == 0) {
        ++tx;
        continue;
      }
      // A run goes on over gaps narrower than the cost of starting another: pixman's
      // bilinear pass costs some 64 output pixels for every row it begins.
      int32_t end = tx;
      for (int32_t gap = 0; end + gap < tilesX_;) {
        if (tiles[static_cast<size_t>(ty * tilesX_ + end + gap)] != 0) {
          end += gap + 1;
          gap = 0;
        } else if (++gap * tile_ * to_.w >= kJoinPixels * canvasWidth_) {
          break;
        }
      }
      auto joined = std::find_if(above.begin(), above.end(),
                                 [&](size_t i) { return runs[i].x0 == tx && runs[i].x1 == end; });
      if (joined != above.end()) {
        runs[*joined].y1 = ty + 1;
        here.push_back(*joined);
      } else {
        runs.push_back({tx, end, ty, ty + 1});
        here.push_back(runs.size() - 1);
      }
      tx = end;
    }
    std::swap(above, here);
  }
  std::vector<OutputRect> rects;
  for (const Run& r : runs) {
    int32_t x0, x1, y0, y1;
    OutputSpan(r.x0 * tile_, std::min(r.x1 * tile_, canvasWidth_), canvasWidth_, to_.w, x0, x1);
    OutputSpan(r.y0 * tile_, std::min(r.y1 * tile_, canvasHeight_), canvasHeight_, to_.h, y0, y1);
    if (x0 < x1 && y0 < y1) rects.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  return rects;
}

// Parts for the threads: rows of the rectangles, then groups of them of some half a thread's
// share each, so that the threads meet only a few times a frame.
ScaledOutput::Parts ScaledOutput::ShareOut(const std::vector<OutputRect>& rects, int32_t workers) {
  Parts parts;
  int64_t area = 0;
  for (const OutputRect& r : rects) area += int64_t{r.w} * r.h;
  const int64_t share = std::max<int64_t>(1, area / (2 * workers));
  for (const OutputRect& r : rects) {
    const auto n = static_cast<int32_t>(
        std::clamp<int64_t>((int64_t{r.w} * r.h + share - 1) / share, 1, std::max(1, r.h / 8)));
    for (int32_t i = 0; i < n; ++i) {
      const int32_t y0 = r.y + r.h * i / n, y1 = r.y + r.h * (i + 1) / n;
      parts.slices.push_back({r.x, y0, r.w, y1 - y0});
    }
  }
  parts.groups.push_back(0);
  int64_t filled = 0;
  for (size_t i = 0; i < parts.slices.size(); ++i) {
    filled += int64_t{parts.slices[i].w} * parts.slices[i].h;
    if (filled >= share && i + 1 < parts.slices.size()) {
      parts.groups.push_back(i + 1);
      filled = 0;
    }
  }
  parts.groups.push_back(parts.slices.size());
  return parts;
}

// Each worker's views of the canvas and the output, made again when the canvas's pixels moved
// or more workers came; pixman only reads the canvas through them.
void ScaledOutput::KeepViews(const CpuCanvas& canvas, int32_t workers) {
  uint32_t* data = const_cast<uint32_t*>(canvas.pixels());
  if (data == viewedCanvas_ && views_.size() >= size_t(workers)) return;
  FreeViews();
  views_.resize(size_t(workers));
  viewedCanvas_ = data;
  const bool scaled = to_.w != canvasWidth_ || to_.h != canvasHeight_;
  for (Views& v : views_) {
    v.source = pixman_image_create_bits(PIXMAN_x8r8g8b8, canvasWidth_, canvasHeight_, data,
                                        canvasWidth_ * 4);
    v.target =
        pixman_image_create_bits(pixman_image_get_format(pixels_), pixman_image_get_width(pixels_),
                                 pixman_image_get_height(pixels_), pixman_image_get_data(pixels_),
                                 pixman_image_get_stride(pixels_));
    const pixman_format_code_t format = pixman_image_get_format(pixels_);
    if (format != PIXMAN_x8r8g8b8 && format != PIXMAN_a8r8g8b8) {
      v.strip.resize(size_t(to_.w) * kStripRows);
      v.stripImage =
          pixman_image_create_bits(PIXMAN_x8r8g8b8, to_.w, kStripRows, v.strip.data(), to_.w * 4);
    }
    if (v.source == nullptr || !scaled) continue;
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(canvasWidth_) / to_.w),
                                pixman_double_to_fixed(double(canvasHeight_) / to_.h));
    pixman_image_set_transform(v.source, &t);
    pixman_image_set_filter(v.source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(v.source, PIXMAN_REPEAT_PAD);
  }
}

// One slice of the output scaled in through a worker's views: straight into the output when it
// takes the canvas's layout, else through the worker's strip, a few rows at a time.
void ScaledOutput::ScaleSlice(Views& v, const OutputRect& p) const {
  if (v.stripImage == nullptr) {
    if (twoPass_) {
      const auto stride = pixman_image_get_stride(pixels_) / 4;
      uint32_t* at = pixman_image_get_data(pixels_) + int64_t{to_.y + p.y} * stride + to_.x + p.x;
      twoPass_->Scale(viewedCanvas_, p, at, stride, v.rows);
      return;
    }
    pixman_image_composite32(PIXMAN_OP_SRC, v.source, nullptr, v.target, p.x, p.y, 0, 0,
                             to_.x + p.x, to_.y + p.y, p.w, p.h);
    return;
  }
  for (int32_t y = p.y; y < p.y + p.h; y += kStripRows) {
    const int32_t rows = std::min(kStripRows, p.y + p.h - y);
    if (twoPass_)
      twoPass_->Scale(viewedCanvas_, {p.x, y, p.w, rows}, v.strip.data(), to_.w, v.rows);
    else
      pixman_image_composite32(PIXMAN_OP_SRC, v.source, nullptr, v.stripImage, p.x, y, 0, 0, 0, 0,
                               p.w, rows);
    pixman_image_composite32(PIXMAN_OP_SRC, v.stripImage, nullptr, v.target, 0, 0, 0, 0,
                             to_.x + p.x, to_.y + y, p.w, rows);
  }
}

std::vector<OutputRect> ScaledOutput::Redraw(CpuCanvas& canvas, WorkCrew* crew,
                                             const ScaledOutput* twin) {
  if (to_.w <= 0 || to_.h <= 0 || pixels_ == nullptr) return {};
  // Copied first: the scale then writes over the pixels of the copy that sample a tile that
  // changed since.
  std::vector<OutputRect> copied;
  if (twin != nullptr && Twins(*twin)) {
    std::vector<uint8_t> before(lacking_.size());
    for (size_t i = 0; i < lacking_.size(); ++i) {
      before[i] = lacking_[i] & static_cast<uint8_t>(latest_[i] ^ 1);
      lacking_[i] &= latest_[i];
    }
    copied = RectsOf(before);
    CopyFrom(*twin, copied);
  }
  std::vector<OutputRect> rects = RectsOf(lacking_);
  std::fill(lacking_.begin(), lacking_.end(), 0);
  if (rects.empty()) {
    for (OutputRect& r : copied) r.x += to_.x, r.y += to_.y;
    return copied;
  }
  const int32_t workers = crew != nullptr ? crew->size() : 1;
  const Parts parts = ShareOut(rects, workers);
  KeepViews(canvas, workers);
  const std::function<void(int32_t, int32_t)> job = [&](int32_t group, int32_t worker) {
    Views& v = views_[size_t(worker)];
    if (v.source == nullptr || v.target == nullptr) return;
    for (size_t i = parts.groups[size_t(group)]; i < parts.groups[size_t(group) + 1]; ++i)
      ScaleSlice(v, parts.slices[i]);
  };
  const auto groups = static_cast<int32_t>(parts.groups.size() - 1);
  if (crew != nullptr)
    crew->Run(groups, job);
  else
    for (int32_t g = 0; g < groups; ++g) job(g, 0);
  rects.insert(rects.end(), copied.begin(), copied.end());
  for (OutputRect& r : rects) r.x += to_.x, r.y += to_.y;
  return rects;
}

}  // namespace platform
