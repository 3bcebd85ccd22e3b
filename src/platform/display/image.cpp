// Pictures from PNG bytes, cut into frames with their solid masks, and the pixel-exact
// collision test on those masks. Nothing here needs a display.
#include "platform/display/image.h"

#include <png.h>

#include <algorithm>

#include "platform/display/draw_cache.h"
#include "platform/system/worker.h"

namespace platform {
namespace {

// Far beyond any picture of the game; a damaged header must not make us allocate gigabytes.
constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t{1} << 24;

int32_t WordsPerRow(int32_t width) { return (width + 63) / 64; }

// Bits start .. start + 63 of a bit row; bits past the row's end read as 0.
uint64_t RowBits(const uint64_t* row, int32_t words, int32_t start) {
  const int32_t w = start >> 6;
  const int32_t s = start & 63;
  uint64_t bits = w < words ? row[w] >> s : 0;
  if (s != 0 && w + 1 < words) bits |= row[w + 1] << (64 - s);
  return bits;
}

Frame CutFrame(const Picture& picture, int32_t left, int32_t top, int32_t w, int32_t h) {
  Frame frame;
  frame.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  const int32_t words = WordsPerRow(w);
  frame.solid.assign(static_cast<size_t>(words) * static_cast<size_t>(h), 0);
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* src = &picture.pixels[static_cast<size_t>(top + y) * picture.width + left];
    uint32_t* dst = &frame.pixels[static_cast<size_t>(y) * w];
    uint64_t* bits = &frame.solid[static_cast<size_t>(y) * words];
    for (int32_t x = 0; x < w; ++x) {
      dst[x] = src[x];
      // Without an alpha channel the whole rectangle is solid, masked-out black included.
      if (!picture.hasAlpha || (src[x] >> 24) >= 128) bits[x >> 6] |= uint64_t{1} << (x & 63);
    }
  }
  return frame;
}

}  // namespace

std::unique_ptr<Picture> DecodePng(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return nullptr;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return nullptr;
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide ||
      uint64_t{png.width} * png.height > kMaxPixels) {
    png_image_free(&png);
    return nullptr;
  }
  auto picture = std::make_unique<Picture>();
  picture->width = static_cast<int32_t>(png.width);
  picture->height = static_cast<int32_t>(png.height);
  // An alpha channel, or a transparency chunk, in the file itself.
  picture->hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return nullptr;
  }
  picture->pixels.resize(static_cast<size_t>(png.width) * png.height);
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    picture->pixels[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  return picture;
}

std::unique_ptr<Image> ImageFromPicture(const Picture& picture, int32_t cellW, int32_t cellH,
                                        int32_t first, int32_t count, int32_t flags) {
  if (cellW <= 0 || cellH <= 0 || first < 0 || count <= 0) return nullptr;
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
    return nullptr;
  const int32_t perRow = picture.width / cellW;
  const int64_t cells = int64_t{perRow} * (picture.height / cellH);
  if (int64_t{first} + count > cells) return nullptr;

  if (flags == -1) flags = kDefaultImageFlags;
  Picture source = picture;
  if ((flags & kMasked) != 0 && !picture.hasAlpha) {
    for (uint32_t& p : source.pixels)
      if ((p & 0x00FFFFFFu) == 0) p = 0;
  }
  auto image = std::make_unique<Image>();
  image->width = cellW;
  image->height = cellH;
  image->flags = flags;
  image->hasAlpha = picture.hasAlpha;
  image->frames.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t cell = first + i;
    image->frames.push_back(
        CutFrame(source, (cell % perRow) * cellW, (cell / perRow) * cellH, cellW, cellH));
  }
  image->cache = std::make_shared<DrawCache>();
  return image;
}

namespace {
std::unique_ptr<Picture> LoadPicture(const AssetStore& store, std::string_view path) {
  const auto bytes = ReadAsset(store, path);
  return bytes ? DecodePng(*bytes) : nullptr;
}
}  // namespace

std::unique_ptr<Image> LoadAnimImage(const AssetStore& store, std::string_view path, int32_t cellW,
                                     int32_t cellH, int32_t first, int32_t count, int32_t flags) {
  Cooperate();  // a long load lets the page go on between its pictures (the browser)
  const auto picture = LoadPicture(store, path);
  return picture ? ImageFromPicture(*picture, cellW, cellH, first, count, flags) : nullptr;
}

std::unique_ptr<Image> LoadImage(const AssetStore& store, std::string_view path, int32_t flags) {
  Cooperate();  // a long load lets the page go on between its pictures (the browser)
  const auto picture = LoadPicture(store, path);
  return picture ? ImageFromPicture(*picture, picture->width, picture->height, 0, 1, flags)
                 : nullptr;
}

void MidHandleImage(Image& image) {
  image.handleX = static_cast<float>(image.width) * 0.5f;
  image.handleY = static_cast<float>(image.height) * 0.5f;
}

PixelMap LockImage(const Image& image, int32_t frame) { return {&image, frame}; }

uint32_t ReadPixel(const PixelMap& map, int32_t x, int32_t y) {
  const Image* image = map.image;
  if (image == nullptr || map.frame < 0 || map.frame >= image->frameCount()) return 0;
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return 0;
  return image->frames[map.frame].pixels[static_cast<size_t>(y) * image->width + x];
}

bool ImagesCollide(const Image& image1, int32_t x1, int32_t y1, int32_t frame1, const Image& image2,
                   int32_t x2, int32_t y2, int32_t frame2) {
  if (frame1 < 0 || frame1 >= image1.frameCount() || frame2 < 0 || frame2 >= image2.frameCount())
    return false;
  // The top left pixel of each frame; a fractional handle is cut to whole pixels.
  const int32_t left1 = x1 - static_cast<int32_t>(image1.handleX);
  const int32_t top1 = y1 - static_cast<int32_t>(image1.handleY);
  const int32_t left2 = x2 - static_cast<int32_t>(image2.handleX);
  const int32_t top2 = y2 - static_cast<int32_t>(image2.handleY);
  // The shared rectangle, right and bottom exclusive: rectangles that only touch share none.
  const int32_t x0 = std::max(left1, left2);
  const int32_t xEnd = std::min(left1 + image1.width, left2 + image2.width);
  const int32_t y0 = std::max(top1, top2);
  const int32_t yEnd = std::min(top1 + image1.height, top2 + image2.height);
  if (x0 >= xEnd || y0 >= yEnd) return false;

  const int32_t words1 = WordsPerRow(image1.width);
  const int32_t words2 = WordsPerRow(image2.width);
  const uint64_t* solid1 = image1.frames[frame1].solid.data();
  const uint64_t* solid2 = image2.frames[frame2].solid.data();
  for (int32_t y = y0; y < yEnd; ++y) {
    const uint64_t* row1 = solid1 + static_cast<size_t>(y - top1) * words1;
    const uint64_t* row2 = solid2 + static_cast<size_t>(y - top2) * words2;
    for (int32_t x = x0; x < xEnd; x += 64) {
      uint64_t both = RowBits(row1, words1, x - left1) & RowBits(row2, words2, x - left2);
      if (xEnd - x < 64) both &= (uint64_t{1} << (xEnd - x)) - 1;
      if (both != 0) return true;
    }
  }
  return false;
}

}  // namespace platform
