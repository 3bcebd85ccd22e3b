// Pictures decoded from PNG bytes made here, cut into frames, and the pixel-exact collision
// test checked against a per-pixel reference.
#include "platform/display/image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <random>

namespace platform {
namespace {

// PNG bytes of a picture given as 0xAARRGGBB, stored as RGBA, RGB, grey (the red channel) or
// grey and alpha, by libpng's own writer.
std::vector<uint8_t> EncodePng(int32_t w, int32_t h, const std::vector<uint32_t>& argb,
                               uint32_t format) {
  // The struct starts zeroed because libpng's simplified API also reads its opaque pointer and
  // error fields; the version has to be set, or libpng refuses the call.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<uint32_t>(w);
  png.height = static_cast<uint32_t>(h);
  png.format = format;
  std::vector<uint8_t> data;
  // Shifting and then casting to a byte keeps the low eight bits, so 0xFFC8641E gives a = FF, r =
  // C8, g = 64, b = 1E. The bytes go in as red, green, blue, alpha, the order these libpng formats
  // expect; a grey form takes red alone and drops the other two, so grey input needs equal
  // channels to keep its look.
  for (uint32_t p : argb) {
    const uint8_t a = static_cast<uint8_t>(p >> 24), r = static_cast<uint8_t>(p >> 16);
    if (format & PNG_FORMAT_FLAG_COLOR) {
      data.insert(data.end(), {r, static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    } else {
      data.push_back(r);
    }
    if (format & PNG_FORMAT_FLAG_ALPHA) data.push_back(a);
  }
  // Writing takes two passes: the first only measures, the second fills the buffer and sets size
  // to the bytes really written, to which the buffer is then cut. The zero row stride means rows
  // packed with no padding, which is how the loop above laid them out. The measuring call is a
  // macro that takes the struct itself, the writing call takes its address.
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_get_memory_size(png, size, 0, data.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, data.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// The alpha flag is stored apart from the pixels and not checked against them, so a test can give
// clear-looking pixels to a picture that claims no alpha. The default fill is fully transparent
// black. Widening w first makes the product a size_t one.
Picture MakePicture(int32_t w, int32_t h, bool alpha, uint32_t fill = 0) {
  Picture p;
  p.width = w;
  p.height = h;
  p.hasAlpha = alpha;
  p.pixels.assign(static_cast<size_t>(w) * h, fill);
  return p;
}

// Takes the whole picture as the one cell, numbered 0, by making the cell as large as the picture.
// Flags of -1 ask for the defaults, which include masking.
std::unique_ptr<Image> Single(const Picture& p, int32_t flags = -1) {
  return ImageFromPicture(p, p.width, p.height, 0, 1, flags);
}

TEST(DecodePng, KeepsColoursAndAlphaOfEachForm) {
  // The half-clear colours, such as 0x7F0A0B0C, must come back unchanged: the decoder may not
  // multiply colour by alpha.
  const std::vector<uint32_t> pixels = {0xFF102030, 0x80FFFFFF, 0x00000000,
                                        0xFFC8641E, 0x7F0A0B0C, 0xFF000000};
  struct Case {
    uint32_t format;
    bool hasAlpha;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {PNG_FORMAT_RGBA, true, pixels},
      // Without alpha every pixel is opaque; the colours stay.
      {PNG_FORMAT_RGB,
       false,
       {0xFF102030, 0xFFFFFFFF, 0xFF000000, 0xFFC8641E, 0xFF0A0B0C, 0xFF000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const auto bytes = EncodePng(3, 2, pixels, c.format);
    const auto picture = DecodePng(bytes);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->hasAlpha, c.hasAlpha);
    EXPECT_EQ(picture->pixels, c.expected);
  }
}

TEST(DecodePng, ConvertsGreyAndGreyAlpha) {
  const std::vector<uint32_t> pixels = {0xFF404040, 0x80C0C0C0};
  auto grey = DecodePng(EncodePng(2, 1, pixels, PNG_FORMAT_GRAY));
  ASSERT_NE(grey, nullptr);
  EXPECT_FALSE(grey->hasAlpha);
  // One grey byte is spread over the three colour channels, 0x40 to 0x404040, and the 0x80 alpha
  // of the second pixel is gone because this form does not store it.
  EXPECT_EQ(grey->pixels, (std::vector<uint32_t>{0xFF404040, 0xFFC0C0C0}));
  auto greyAlpha = DecodePng(EncodePng(2, 1, pixels, PNG_FORMAT_GA));
  ASSERT_NE(greyAlpha, nullptr);
  EXPECT_TRUE(greyAlpha->hasAlpha);
  EXPECT_EQ(greyAlpha->pixels[0], 0xFF404040u);
  // Only the alpha of the half-clear pixel is checked here, not its colour.
  EXPECT_EQ(greyAlpha->pixels[1] >> 24, 0x80u);
}

TEST(DecodePng, DamagedBytesGiveNull) {
  std::vector<uint32_t> pixels(16 * 16);
  // The largest value, 255 * 977 = 249135 or 0x3CD2F, stays below the alpha byte, so every pixel
  // is opaque and all differ.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 977);
  // The last 12 bytes are the IEND chunk: length, type and CRC, with no data. The cuts below stop
  // at n + 12 < size, so even the longest one lacks the byte just before that chunk.
  const auto good = EncodePng(16, 16, pixels, PNG_FORMAT_RGBA);
  ASSERT_NE(DecodePng(good), nullptr);

  EXPECT_EQ(DecodePng({}), nullptr);
  const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  EXPECT_EQ(DecodePng(text), nullptr);
  // Every cut before the closing chunk loses picture data.
  for (size_t n = 0; n + 12 < good.size(); ++n)
    EXPECT_EQ(DecodePng(std::span(good.data(), n)), nullptr) << n;
  // A changed byte anywhere either fails or still gives a picture of the stored size.
  for (size_t i = 0; i < good.size(); ++i) {
    // A fresh copy each round keeps the damage to one byte. XOR with a value other than zero is
    // sure to change it.
    auto bad = good;
    bad[i] ^= 0x5A;
    if (auto p = DecodePng(bad)) {
      EXPECT_EQ(p->pixels.size(), size_t{16 * 16}) << i;
    }
  }
}

TEST(DecodePng, RefusesAHugeStatedSize) {
  // PNG stores sizes big-endian. A size of 1 already has a zero top byte, so only the lower three
  // are written, giving 0x000F4240 = 1000000 for both width and height.
  auto bytes = EncodePng(1, 1, {0xFFFFFFFF}, PNG_FORMAT_RGBA);
  // The header says 1000000 x 1000000 (bytes 16..23), with its CRC fixed up: libpng accepts
  // the size, so only the decoder's own limit keeps it from asking for 4 TB.
  for (int i : {16, 20}) bytes[i + 1] = 0x0F, bytes[i + 2] = 0x42, bytes[i + 3] = 0x40;
  // The chunk's CRC-32 covers its type and its 13 data bytes but not its length: after the 8-byte
  // signature and 4-byte length that is bytes 12 to 28. The sum starts at all ones and takes the
  // low bit first; 0 - (crc & 1) is a mask of all ones or all zeros, which applies the polynomial
  // without a branch.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 12; i < 29; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  // The final inverted sum goes into bytes 29 to 32, highest byte first.
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  EXPECT_EQ(DecodePng(bytes), nullptr);
}

TEST(LoadImage, ReadsTheStoreAndFilesAndFailsCleanly) {
  const auto bytes = EncodePng(4, 2, std::vector<uint32_t>(8, 0xFF112233), PNG_FORMAT_RGBA);
  AssetStore store;
  // The store is given a pointer and a length, and the bytes are declared before it, so they
  // outlive it. The name is registered without the "incbin::" that the loading calls put in front.
  store.Register("gfx/test.png", bytes.data(), bytes.size());
  auto image = LoadImage(store, "incbin::gfx/test.png", -1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(ImageWidth(*image), 4);
  EXPECT_EQ(ImageHeight(*image), 2);
  EXPECT_EQ(image->frameCount(), 1);
  // A flags argument of -1 is replaced by the defaults and not kept as -1.
  EXPECT_EQ(image->flags, kDefaultImageFlags);
  EXPECT_EQ(image->handleX, 0.0f);
  EXPECT_EQ(ReadPixel(LockImage(*image, 0), 3, 1), 0xFF112233u);

  // Names in the store are matched with regard to case, so TEST.png is not test.png.
  EXPECT_EQ(LoadImage(store, "incbin::gfx/TEST.png", -1), nullptr);
  EXPECT_EQ(LoadAnimImage(store, "incbin::gfx/missing.png", 1, 1, 0, 1, -1), nullptr);

  const std::string path =
      (std::filesystem::temp_directory_path() / "krellix-damaged.png").string();
  // The signature (8 bytes) and the header chunk (25) end at byte 33. Forty bytes thus keep a
  // valid header and stop seven bytes into the next chunk, before any of its data.
  std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + 40);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(damaged.data(), 1, damaged.size(), f);
    std::fclose(f);
  }
  EXPECT_EQ(LoadImage(store, path, -1), nullptr);
  std::filesystem::remove(path);
}

TEST(ImageFromPicture, CutsWholeCellsRowByRow) {
  // 100 x 70 in cells of 32 x 32: three cells a row (4 columns left over), two rows.
  Picture p = MakePicture(100, 70, true);
  // Each pixel tells where it came from: green holds the cell as row * 16 + column, red the y
  // inside the cell and blue the x. A frame cut from the wrong cell, or shifted by a pixel, then
  // reads back a different colour.
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x)
      p.pixels[static_cast<size_t>(y) * p.width + x] =
          0xFF000000u | static_cast<uint32_t>((y / 32) * 16 + x / 32) << 8 |
          static_cast<uint32_t>(y % 32) << 16 | static_cast<uint32_t>(x % 32);

  auto image = ImageFromPicture(p, 32, 32, 1, 5, -1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->frameCount(), 5);
  EXPECT_EQ(image->width, 32);
  for (int32_t f = 0; f < 5; ++f) {
    // The cut starts at cell 1, so frame 2 is cell 3, the first of the second row, with code 16,
    // and frame 4 is cell 5, with code 18.
    const int32_t cell = 1 + f;
    const uint32_t code = static_cast<uint32_t>((cell / 3) * 16 + cell % 3);
    EXPECT_EQ(ReadPixel(LockImage(*image, f), 0, 0), 0xFF000000u | code << 8) << f;
    // The far column, on row 5, checks the offset inside the cell: red 05 and blue 1F (31).
    EXPECT_EQ(ReadPixel(LockImage(*image, f), 31, 5), 0xFF05001Fu | code << 8) << f;
  }
  // The picture has six cells, so first + count may reach 6 but not pass it: 0 + 7 and 2 + 5 are
  // both refused.
  EXPECT_EQ(ImageFromPicture(p, 32, 32, 0, 6, -1)->frameCount(), 6);
  EXPECT_EQ(ImageFromPicture(p, 32, 32, 0, 7, -1), nullptr);
  EXPECT_EQ(ImageFromPicture(p, 32, 32, 2, 5, -1), nullptr);
  EXPECT_EQ(ImageFromPicture(p, 101, 10, 0, 1, -1), nullptr);
  EXPECT_EQ(ImageFromPicture(p, 0, 32, 0, 1, -1), nullptr);
  EXPECT_EQ(ImageFromPicture(p, 32, 32, -1, 2, -1), nullptr);
  EXPECT_EQ(ImageFromPicture(p, 32, 32, 0, 0, -1), nullptr);
  // The sum of these two does not fit in 32 signed bits; if it wrapped to -2 it would slip under a
  // plain limit check.
  EXPECT_EQ(ImageFromPicture(p, 32, 32, 0x7FFFFFFF, 0x7FFFFFFF, -1), nullptr);

  // A 128 x 96 strip of 32 x 32 holds 12 cells: 10 load, 13 do not.
  const Picture strip = MakePicture(128, 96, true);
  EXPECT_EQ(ImageFromPicture(strip, 32, 32, 0, 10, -1)->frameCount(), 10);
  EXPECT_EQ(ImageFromPicture(strip, 32, 32, 0, 13, -1), nullptr);
}

TEST(ImageFromPicture, MaskedTurnsBlackClearOnlyWithoutAlpha) {
  Picture opaque = MakePicture(3, 1, false);
  opaque.pixels = {0xFF000000, 0xFF010000, 0xFF000001};
  auto masked = Single(opaque, kMasked);
  // Only exact black turns clear, and it becomes 0 in all four channels; a colour one step away
  // from black stays opaque.
  EXPECT_EQ(masked->frames[0].pixels, (std::vector<uint32_t>{0, 0xFF010000, 0xFF000001}));
  EXPECT_EQ(Single(opaque, -1)->frames[0].pixels[0], 0u);  // the default flags mask too
  EXPECT_EQ(Single(opaque, kFiltered)->frames[0].pixels, opaque.pixels);
  EXPECT_EQ(Single(opaque, 9)->flags, 9);

  Picture withAlpha = opaque;
  withAlpha.hasAlpha = true;
  EXPECT_EQ(Single(withAlpha, kMasked)->frames[0].pixels, opaque.pixels);
}

TEST(Image, MidHandleAndPixelReadsOutsideTheFrame) {
  auto image = Single(MakePicture(6, 3, true, 0xFFABCDEF));
  MidHandleImage(*image);
  EXPECT_EQ(image->handleX, 3.0f);
  EXPECT_EQ(image->handleY, 1.5f);
  EXPECT_EQ(ReadPixel(LockImage(*image, 0), 5, 2), 0xFFABCDEFu);
  // The last entry asks for frame 1 of a one-frame image: a frame that is not there reads as 0,
  // just as a pixel outside does.
  for (auto [x, y, f] : {std::tuple{-1, 0, 0}, {6, 0, 0}, {0, 3, 0}, {0, -1, 0}, {0, 0, 1}})
    EXPECT_EQ(ReadPixel(LockImage(*image, f), x, y), 0u);
}

TEST(Image, SolidMaskIsAlphaFromHalfAsBitRows) {
  // The fill has alpha 127, one below solid, so only the four pixels set next may show up in the
  // mask.
  Picture p = MakePicture(70, 2, true, 0x7FFFFFFF);
  p.pixels[0] = 0x80000000;
  p.pixels[63] = 0xFF000000;
  p.pixels[64] = 0x80FFFFFF;
  p.pixels[70 + 69] = 0xFFFFFFFF;
  const auto image = Single(p);
  // A row of 70 pixels takes two 64-bit words, and pixel x is bit x % 64 of word x / 64. Pixels 0
  // and 63 share the first word, pixel 64 is bit 0 of the second, and pixel 69 of the second row
  // is bit 5 of the fourth.
  const std::vector<uint64_t> expected = {uint64_t{1} | uint64_t{1} << 63, 1, 0, uint64_t{1} << 5};
  EXPECT_EQ(image->frames[0].solid, expected);
  // Without alpha the whole rectangle is solid, but nothing past the row's end.
  p.hasAlpha = false;
  // The alpha 127 in the pixels no longer counts. The second word of a row holds just pixels 64 to
  // 69, six bits, hence 0x3F.
  EXPECT_EQ(Single(p)->frames[0].solid,
            (std::vector<uint64_t>{~uint64_t{0}, 0x3F, ~uint64_t{0}, 0x3F}));
}

// The rule itself, pixel by pixel.
bool ReferenceCollide(const Image& a, int32_t ax, int32_t ay, int32_t af, const Image& b,
                      int32_t bx, int32_t by, int32_t bf) {
  // The top left corner is the position less the handle, with the handle's fraction cut off before
  // the subtraction.
  const int32_t al = ax - static_cast<int32_t>(a.handleX),
                at = ay - static_cast<int32_t>(a.handleY);
  const int32_t bl = bx - static_cast<int32_t>(b.handleX),
                bt = by - static_cast<int32_t>(b.handleY);
  auto solid = [](const Image& img, int32_t f, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return false;
    return !img.hasAlpha || (ReadPixel(LockImage(img, f), x, y) >> 24) >= 128;
  };
  // Walks every pixel of a's rectangle and turns it into coordinates inside each frame. Places
  // outside b need no clipping here, as solid answers false for them.
  for (int32_t y = at; y < at + a.height; ++y)
    for (int32_t x = al; x < al + a.width; ++x)
      if (solid(a, af, x - al, y - at) && solid(b, bf, x - bl, y - bt)) return true;
  return false;
}

TEST(ImagesCollide, AgreesWithThePixelRuleOnWideSparseFrames) {
  // A fixed seed gives the same frames and places on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  auto sparse = [&](int32_t w, int32_t h) {
    Picture p = MakePicture(w, h, true);
    // About one pixel in 40 is solid; the rest have alpha 0 or 127, which must not count.
    for (uint32_t& px : p.pixels) px = (rng() % 40 == 0) ? 0xFF000000u : (rng() % 2) * 0x7F000000u;
    return ImageFromPicture(p, w / 2, h, 0, 2, -1);
  };
  auto a = sparse(2 * 150, 9);  // frames wider than two words
  auto b = sparse(2 * 70, 13);
  b->handleX = 35.0f;
  b->handleY = 6.5f;  // cut to 6
  int32_t hits = 0;
  for (int32_t i = 0; i < 4000; ++i) {
    // b lands at x -60 to 239 and y -10 to 19. Less its handle of 35 and 6, its 70 x 13 frame runs
    // from wholly off a's 150 x 9 frame, through every partial overlap, to wholly off the other
    // side.
    const int32_t bx = static_cast<int32_t>(rng() % 300) - 60;
    const int32_t by = static_cast<int32_t>(rng() % 30) - 10;
    const int32_t fa = static_cast<int32_t>(rng() % 2), fb = static_cast<int32_t>(rng() % 2);
    const bool expected = ReferenceCollide(*a, 0, 0, fa, *b, bx, by, fb);
    ASSERT_EQ(ImagesCollide(*a, 0, 0, fa, *b, bx, by, fb), expected) << bx << "," << by;
    // Swapping the two images must not change the answer.
    ASSERT_EQ(ImagesCollide(*b, bx, by, fb, *a, 0, 0, fa), expected);
    hits += expected;
  }
  // Agreement would prove little if nearly all the places hit or nearly all missed, so both
  // outcomes must be well represented.
  EXPECT_GT(hits, 100);
  EXPECT_LT(hits, 3900);
}

TEST(ImagesCollide, PlacementByHandleEdgesAndAlpha) {
  auto alien = Single(MakePicture(32, 32, true, 0xFFFFFFFF));
  MidHandleImage(*alien);
  // One solid pixel with its handle at 0 tests exactly the point it is placed on.
  auto dot = Single(MakePicture(1, 1, true, 0xFFFFFFFF));
  // Handle (16, 16) at (100, 100): pixels 84 to 115 both ways.
  struct Case {
    int32_t x, y;
    bool hit;
  };
  for (const Case& c : {Case{84, 84, true},
                        {115, 115, true},
                        {83, 100, false},
                        {116, 100, false},
                        {100, 83, false},
                        {100, 116, false},
                        {84, 115, true}}) {
    EXPECT_EQ(ImagesCollide(*alien, 100, 100, 0, *dot, c.x, c.y, 0), c.hit) << c.x << "," << c.y;
  }
  // Rectangles that only touch along an edge, and along a corner.
  auto block = Single(MakePicture(10, 10, true, 0xFFFFFFFF));
  // The block covers pixels 0 to 9, so one placed at 10 shares none with it, while at (9, 9) they
  // share a single pixel.
  EXPECT_FALSE(ImagesCollide(*block, 0, 0, 0, *block, 10, 0, 0));
  EXPECT_FALSE(ImagesCollide(*block, 0, 0, 0, *block, 10, 10, 0));
  EXPECT_TRUE(ImagesCollide(*block, 0, 0, 0, *block, 9, 9, 0));

  // Alpha 127 is visible but never solid; 128 is.
  auto faint = Single(MakePicture(10, 10, true, 0x7FFFFFFF));
  auto half = Single(MakePicture(10, 10, true, 0x80000000));
  EXPECT_FALSE(ImagesCollide(*faint, 0, 0, 0, *block, 5, 5, 0));
  EXPECT_TRUE(ImagesCollide(*half, 0, 0, 0, *block, 5, 5, 0));
  // A picture without alpha is solid throughout, its masked-out black too.
  auto opaqueBlack = Single(MakePicture(10, 10, false, 0xFF000000), kMasked);
  // Masking cleared this pixel's alpha, yet the collision below still hits: solidity follows the
  // picture's alpha flag, not the masked pixels.
  EXPECT_EQ(opaqueBlack->frames[0].pixels[0] >> 24, 0u);
  EXPECT_TRUE(ImagesCollide(*opaqueBlack, 0, 0, 0, *block, 9, 0, 0));

  // A fractional handle is cut: width 5 with handle 2.5 at x 10 starts at pixel 8.
  auto odd = Single(MakePicture(5, 1, true, 0xFFFFFFFF));
  MidHandleImage(*odd);
  EXPECT_TRUE(ImagesCollide(*odd, 10, 0, 0, *dot, 8, 0, 0));
  EXPECT_FALSE(ImagesCollide(*odd, 10, 0, 0, *dot, 7, 0, 0));
  EXPECT_TRUE(ImagesCollide(*odd, 10, 0, 0, *dot, 12, 0, 0));
  EXPECT_FALSE(ImagesCollide(*odd, 10, 0, 0, *dot, 13, 0, 0));

  // Frames that do not exist never collide.
  EXPECT_FALSE(ImagesCollide(*block, 0, 0, 1, *block, 0, 0, 0));
  EXPECT_FALSE(ImagesCollide(*block, 0, 0, 0, *block, 0, 0, -1));
}

}  // namespace
}  // namespace platform
