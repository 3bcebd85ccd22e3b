// Images: a strip of equally sized frames decoded from PNG, with a handle, image flags, one
// pixel map per frame (0xAARRGGBB) and one solid mask per frame (alpha >= 128) kept for the
// whole run. Decoding and the pixel-exact collision test need no display, so the rules of
// play can be tested headless on the real pictures. The draw service turns frames into
// textures when they are first drawn.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/files/assets.h"

namespace platform {

enum ImageFlags : int32_t { kMasked = 1, kFiltered = 2, kMipmapped = 4, kDefaultImageFlags = 3 };

struct Frame {
  std::vector<uint32_t> pixels;  // width * height, 0xAARRGGBB, row by row
  // Solid pixels as bit rows: row r holds words (width + 63) / 64, bit c % 64 of word c / 64.
  std::vector<uint64_t> solid;
};

struct DrawCache;  // textures, owned by the draw service's side

struct Image {
  int32_t width = 0;  // frame size
  int32_t height = 0;
  float handleX = 0.0f;
  float handleY = 0.0f;
  int32_t flags = kDefaultImageFlags;
  bool hasAlpha = true;
  std::vector<Frame> frames;
  std::shared_ptr<DrawCache> cache;  // created by the draw service

  int32_t frameCount() const { return static_cast<int32_t>(frames.size()); }
  bool filtered() const { return (flags & kFiltered) != 0; }
};

struct Picture {  // a decoded PNG, before it is cut into frames
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

// 8-bit RGBA or RGB PNG (other forms are converted by libpng). Empty on any damage.
std::unique_ptr<Picture> DecodePng(std::span<const uint8_t> bytes);

// flags -1 means the default flags 3. Null when missing or undecodable.
std::unique_ptr<Image> LoadImage(const AssetStore& store, std::string_view path, int32_t flags);
// Cells numbered row by row; null when the picture holds fewer than first + count whole cells.
std::unique_ptr<Image> LoadAnimImage(const AssetStore& store, std::string_view path, int32_t cellW,
                                     int32_t cellH, int32_t first, int32_t count, int32_t flags);
std::unique_ptr<Image> ImageFromPicture(const Picture& picture, int32_t cellW, int32_t cellH,
                                        int32_t first, int32_t count, int32_t flags);

void MidHandleImage(Image& image);
inline int32_t ImageWidth(const Image& image) { return image.width; }
inline int32_t ImageHeight(const Image& image) { return image.height; }

// Pixel access to one frame. LockImage/UnlockImage are kept for the callers' shape but do no
// work: the pixel maps stay in memory, readable at any time.
struct PixelMap {
  const Image* image;
  int32_t frame;
};
PixelMap LockImage(const Image& image, int32_t frame);
inline void UnlockImage(const Image&, int32_t) {}
uint32_t ReadPixel(const PixelMap& map, int32_t x, int32_t y);

// True when the two frames, each with its handle on its integer position, have solid pixels
// on a common screen pixel. Frames that only touch do not collide.
bool ImagesCollide(const Image& image1, int32_t x1, int32_t y1, int32_t frame1, const Image& image2,
                   int32_t x2, int32_t y2, int32_t frame2);

}  // namespace platform
