// Pictures as any bytes, as the loaders take an embedded picture or an artist's replacement:
// decoded, loaded whole, and cut into frames the way the game cuts its strips. Every frame
// must hold its cell of the picture, its solid mask must follow its alpha, and the collision
// test must agree with a pixel-by-pixel search.
#include <algorithm>
#include <memory>
#include <vector>

#include "checksums.h"
#include "fuzz_check.h"
#include "platform/display/image.h"

namespace {

using platform::Image;
using platform::Picture;

struct Cut {
  int32_t cellW, cellH, count, flags;
};
// The game's strips (aliens, digits, the font with flags 9, the stars), and every cell of the
// explosion's grid unmasked.
constexpr Cut kGameCuts[] = {
    {32, 32, 4, -1}, {32, 32, 10, -1}, {24, 16, 40, 9}, {8, 8, 3, -1}, {32, 32, 12, 2}};

bool Solid(const platform::Frame& frame, int32_t width, int32_t x, int32_t y) {
  const size_t words = static_cast<size_t>((width + 63) / 64);
  const uint64_t word = frame.solid[static_cast<size_t>(y) * words + static_cast<size_t>(x / 64)];
  return ((word >> (x % 64)) & 1u) != 0;
}

// Does frame a at (0, 0) share a solid pixel with frame b at (dx, dy)? Handles cancel out.
bool Overlap(const Image& image, int32_t a, int32_t b, int32_t dx, int32_t dy) {
  const int32_t w = image.width, h = image.height;
  for (int32_t y = std::max(0, dy); y < std::min(h, h + dy); ++y)
    for (int32_t x = std::max(0, dx); x < std::min(w, w + dx); ++x)
      if (Solid(image.frames[a], w, x, y) && Solid(image.frames[b], w, x - dx, y - dy)) return true;
  return false;
}

void CheckImage(const Picture& picture, const Image* image, const Cut& cut) {
  const int32_t perRow = picture.width / cut.cellW;
  const int64_t cells = int64_t{perRow} * (picture.height / cut.cellH);
  FUZZ_CHECK((image != nullptr) == (cells >= cut.count));
  if (image == nullptr) return;
  const int32_t w = cut.cellW, h = cut.cellH;
  FUZZ_CHECK(image->width == w && image->height == h && image->frameCount() == cut.count);
  FUZZ_CHECK(image->flags == (cut.flags == -1 ? platform::kDefaultImageFlags : cut.flags));
  FUZZ_CHECK(image->hasAlpha == picture.hasAlpha);
  const bool clearBlack = (image->flags & platform::kMasked) != 0 && !picture.hasAlpha;
  for (int32_t f = 0; f < cut.count; ++f) {
    const platform::Frame& frame = image->frames[f];
    FUZZ_CHECK(frame.pixels.size() == static_cast<size_t>(w) * static_cast<size_t>(h));
    FUZZ_CHECK(frame.solid.size() == static_cast<size_t>((w + 63) / 64) * static_cast<size_t>(h));
    const platform::PixelMap map = platform::LockImage(*image, f);
    const int32_t left = (f % perRow) * w, top = (f / perRow) * h;
    bool anySolid = false;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        uint32_t want = picture.pixels[static_cast<size_t>(top + y) * picture.width + left + x];
        if (clearBlack && (want & 0x00FFFFFFu) == 0) want = 0;
        FUZZ_CHECK(platform::ReadPixel(map, x, y) == want);
        const bool solid = !picture.hasAlpha || (want >> 24) >= 128;
        FUZZ_CHECK(Solid(frame, w, x, y) == solid);
        anySolid = anySolid || solid;
      }
    }
    platform::UnlockImage(*image, f);
    const int32_t other = (f + 1) % cut.count;
    FUZZ_CHECK(platform::ImagesCollide(*image, 5, 7, f, *image, 5, 7, f) == anySolid);
    // The pixel-by-pixel search is slow; a cut-down frame of a huge picture is tried once.
    if (int64_t{w} * h > 512 * 512) continue;
    const int32_t offsets[][2] = {{1, 0},   {-1, 1}, {w / 2, -h / 3}, {w - 1, h - 1},
                                  {-63, 0}, {65, 1}, {w, 0},          {0, -h}};
    for (const auto& d : offsets) {
      FUZZ_CHECK(platform::ImagesCollide(*image, 0, 0, f, *image, d[0], d[1], other) ==
                 Overlap(*image, f, other, d[0], d[1]));
    }
  }
}

void CheckPicture(std::span<const uint8_t> bytes) {
  const std::unique_ptr<Picture> picture = platform::DecodePng(bytes);
  platform::AssetStore store;
  store.Register("gfx/picture.png", bytes.data(), bytes.size());
  const auto whole = platform::LoadImage(store, "incbin::gfx/picture.png", -1);
  FUZZ_CHECK((whole != nullptr) == (picture != nullptr));
  if (!picture) return;
  FUZZ_CHECK(picture->width > 0 && picture->height > 0);
  FUZZ_CHECK(picture->pixels.size() ==
             static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height));
  if (!picture->hasAlpha)
    for (const uint32_t p : picture->pixels) FUZZ_CHECK(p >> 24 == 0xFF);
  CheckImage(*picture, whole.get(), {picture->width, picture->height, 1, -1});

  // The font goes through the loader itself; the other strips are cut from the decoded picture.
  const auto font = platform::LoadAnimImage(store, "incbin::gfx/picture.png", 24, 16, 0, 40, 9);
  CheckImage(*picture, font.get(), kGameCuts[2]);
  for (const Cut& cut : kGameCuts) {
    if (cut.flags == 9) continue;
    CheckImage(
        *picture,
        platform::ImageFromPicture(*picture, cut.cellW, cut.cellH, 0, cut.count, cut.flags).get(),
        cut);
  }
  // Every cell of an odd grid, unmasked, and one cell more than the picture holds.
  const Cut grid{std::max(1, picture->width / 3), std::max(1, picture->height / 2), 0, 0};
  const int32_t cells = (picture->width / grid.cellW) * (picture->height / grid.cellH);
  for (const int32_t count : {cells, cells + 1}) {
    const Cut cut{grid.cellW, grid.cellH, count, 0};
    CheckImage(*picture,
               platform::ImageFromPicture(*picture, cut.cellW, cut.cellH, 0, count, 0).get(), cut);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::AsGivenAndRepaired({data, size}, fuzz::WithPngChecksums, CheckPicture);
  return 0;
}
