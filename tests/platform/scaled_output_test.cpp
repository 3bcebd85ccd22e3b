// Showing only what changed must show the same picture as scaling the whole canvas each frame.
#include "platform/display/scaled_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/display/bilinear.h"
#include "platform/display/cpu_canvas.h"
#include "platform/display/draw.h"
#include "platform/display/image.h"

namespace platform {
namespace {

struct Output {
  Output(int32_t width, int32_t height, pixman_format_code_t format)
      : stride((width * PIXMAN_FORMAT_BPP(format) / 8 + 3) / 4 * 4),
        pixels(size_t(stride / 4) * size_t(height), 0),
        image(pixman_image_create_bits(format, width, height, pixels.data(), stride)) {}
  ~Output() { pixman_image_unref(image); }
  int32_t stride;
  std::vector<uint32_t> pixels;
  pixman_image_t* image;
};

// A canvas changed a little each frame (a few pixels and small blocks, at random, some frames
// not at all) and shown in two outputs in turn, as the window's two images are, each the
// other's twin; each output, when its turn comes, must hold exactly what a whole scale of the
// canvas makes. Sizes that
// scale by a fraction, up and down, and at 1:1; with and without threads; a 16-bit output,
// against a whole scale by the same path and within a step of each colour of a direct one.
TEST(ScaledOutput, RedrawingWhatChangedMakesTheWholePicture) {
  struct Case {
    int32_t canvasW, canvasH, outW, outH;
    OutputRect to;
    int32_t helpers;
    pixman_format_code_t format = PIXMAN_x8r8g8b8;
  };
  for (const Case& c :
       {Case{160, 96, 400, 250, {0, 5, 400, 240}, 0}, Case{160, 96, 420, 240, {10, 0, 400, 240}, 3},
        Case{150, 90, 100, 60, {0, 0, 100, 60}, 2}, Case{160, 96, 170, 96, {5, 0, 160, 96}, 1},
        Case{160, 96, 400, 250, {0, 5, 400, 240}, 2, PIXMAN_r5g6b5}}) {
    SCOPED_TRACE(::testing::Message() << c.canvasW << "x" << c.canvasH << " to " << c.to.w << "x"
                                      << c.to.h << ", " << c.helpers << " helpers");
    CpuCanvas canvas(c.canvasW, c.canvasH);
    WorkCrew crew(c.helpers);
    Output reference(c.outW, c.outH, c.format);
    const bool wide = c.format == PIXMAN_x8r8g8b8;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<ScaledOutput>> shown;
    for (int i = 0; i < 2; ++i) {
      outputs.push_back(std::make_unique<Output>(c.outW, c.outH, c.format));
      shown.push_back(std::make_unique<ScaledOutput>(outputs.back()->image, c.to, c.canvasW,
                                                     c.canvasH, CpuCanvas::kTileSize));
    }
    std::mt19937 random(7);
    uint32_t* px = canvas.WritablePixels();
    for (int32_t i = 0; i < c.canvasW * c.canvasH; ++i) px[i] = uint32_t(random()) | 0xFF000000u;
    for (int frame = 0; frame < 40; ++frame) {
      px = canvas.WritablePixels();  // each frame's writes count from here
      const int edits = frame % 5 == 3 ? 0 : int(random() % 6);
      for (int e = 0; e < edits; ++e) {
        const int32_t x = int32_t(random() % uint32_t(c.canvasW));
        const int32_t y = int32_t(random() % uint32_t(c.canvasH));
        const int32_t size = e % 2 == 0 ? 1 : 9;
        for (int32_t yy = y; yy < std::min(c.canvasH, y + size); ++yy)
          for (int32_t xx = x; xx < std::min(c.canvasW, x + size); ++xx)
            px[yy * c.canvasW + xx] = uint32_t(random()) | 0xFF000000u;
      }
      const TileChanges& changes = canvas.TakeChanges();
      for (auto& s : shown) s->Note(changes);
      const size_t turn = size_t(frame) % 2;
      if (frame == 17) shown[1 - turn]->Invalidate();  // it lost its pixels: no twin now
      // The other output is its twin, as the window's other image is, on most frames.
      const ScaledOutput* twin = frame % 7 == 5 ? nullptr : shown[1 - turn].get();
      shown[turn]->Redraw(canvas, c.helpers > 0 ? &crew : nullptr, twin);
      if (wide) {
        canvas.ScaleInto(reference.image, c.to.x, c.to.y, c.to.w, c.to.h);
      } else {
        ScaledOutput whole(reference.image, c.to, c.canvasW, c.canvasH, CpuCanvas::kTileSize);
        whole.Redraw(canvas, nullptr);
      }
      ASSERT_EQ(outputs[turn]->pixels, reference.pixels) << "frame " << frame;
    }
    if (wide) continue;
    Output direct(c.outW, c.outH, c.format);
    canvas.ScaleInto(direct.image, c.to.x, c.to.y, c.to.w, c.to.h);
    const auto* a = reinterpret_cast<const uint16_t*>(direct.pixels.data());
    const auto* b = reinterpret_cast<const uint16_t*>(reference.pixels.data());
    for (size_t i = 0; i < size_t(c.outW) * size_t(c.outH); ++i)
      for (auto [shift, mask] : {std::pair{0, 31}, {5, 63}, {11, 31}})
        ASSERT_LE(std::abs(((a[i] >> shift) & mask) - ((b[i] >> shift) & mask)), 1) << i;
  }
}

// A pixel changed marks its own tile and no other; a frame that changed nothing marks none.
TEST(ScaledOutput, ChangesAreFoundTileByTile) {
  constexpr int32_t t = CpuCanvas::kTileSize;
  constexpr int32_t w = 6 * t + 4, h = 4 * t + 6;
  CpuCanvas canvas(w, h);  // 7 x 5 tiles, the last column and row narrower
  auto marked = [](const TileChanges& c) {
    return std::count(c.changed.begin(), c.changed.end(), 1);
  };
  EXPECT_EQ(marked(canvas.TakeChanges()), 35);  // the first frame: all of it
  EXPECT_EQ(marked(canvas.TakeChanges()), 0);
  for (auto [x, y, tile] : {std::tuple{0, 0, 0},
                            {t - 1, t - 1, 0},
                            {t, 0, 1},
                            {w - 1, h - 1, 34},
                            {4 * t + 6, 2 * t + 8, 18}}) {
    canvas.WritablePixels()[y * w + x] ^= 0x10;
    const TileChanges& changes = canvas.TakeChanges();
    ASSERT_EQ(changes.tilesX, 7);
    ASSERT_EQ(changes.tilesY, 5);
    for (int32_t i = 0; i < 35; ++i)
      EXPECT_EQ(changes.changed[size_t(i)], i == tile) << x << "," << y;
  }
  EXPECT_EQ(marked(canvas.TakeChanges()), 0);
}

// What was drawn decides what changed, without reading a pixel: the same drawing after a
// clear changes no tile, and a draw that differs in anything that shapes its pixels changes
// the tiles it covers and no other.
TEST(ScaledOutput, ATileChangesWhenWhatWasDrawnOnItDiffers) {
  auto picture = [](uint32_t seed, int frames) {
    Image image;
    image.width = 10, image.height = 10;
    for (int f = 0; f < frames; ++f) {
      Frame frame;
      for (uint32_t i = 0; i < 100; ++i)
        frame.pixels.push_back((i * 2 + seed + uint32_t(f)) << 24 | (0x80A0C0u ^ seed));
      image.frames.push_back(frame);
    }
    return image;
  };
  Image sprite = picture(1, 2), other = picture(9, 2);
  const std::unique_ptr<CpuFrames> spriteFrames = MakeCpuFrames(sprite);
  const std::unique_ptr<CpuFrames> otherFrames = MakeCpuFrames(other);
  const DrawState plain{kAlphaBlend, 255, 255, 255, 255, 1.0f, 1.0f};
  constexpr int32_t t = CpuCanvas::kTileSize;
  constexpr float x = 2 * t + 2.5f, y = 2 * t + 2;  // within tile (2, 2), scaled or not
  CpuCanvas canvas(4 * t, 3 * t);                   // 4 x 3 tiles
  auto frame = [&](const std::function<void()>& draw) {
    canvas.Clear();
    draw();
    const TileChanges& c = canvas.TakeChanges();
    return std::vector<uint8_t>(c.changed.begin(), c.changed.end());
  };
  auto base = [&] { canvas.DrawFrame(*spriteFrames, sprite, 0, x, y, plain); };
  frame(base);
  ASSERT_EQ(frame(base), std::vector<uint8_t>(12, 0)) << "the same drawing again";
  std::vector<uint8_t> covered(12, 0);
  covered[2 * 4 + 2] = 1;
  DrawState tinted = plain, faint = plain, larger = plain, solid = plain;
  tinted.g = 200, faint.alpha = 128, larger.sx = 1.25f, solid.blend = kSolidBlend;
  const std::vector<std::pair<const char*, std::function<void()>>> variants = {
      {"moved a quarter pixel",
       [&] { canvas.DrawFrame(*spriteFrames, sprite, 0, x + 0.25f, y, plain); }},
      {"tinted", [&] { canvas.DrawFrame(*spriteFrames, sprite, 0, x, y, tinted); }},
      {"fainter", [&] { canvas.DrawFrame(*spriteFrames, sprite, 0, x, y, faint); }},
      {"scaled", [&] { canvas.DrawFrame(*spriteFrames, sprite, 0, x, y, larger); }},
      {"solid", [&] { canvas.DrawFrame(*spriteFrames, sprite, 0, x, y, solid); }},
      {"its other frame", [&] { canvas.DrawFrame(*spriteFrames, sprite, 1, x, y, plain); }},
      {"another picture of its size",
       [&] { canvas.DrawFrame(*otherFrames, other, 0, x, y, plain); }},
      {"drawn twice",
       [&] {
         base();
         base();
       }},
      {"not drawn", [] {}},
  };
  for (const auto& [name, draw] : variants) {
    frame(base);
    EXPECT_EQ(frame(draw), covered) << name;
    EXPECT_EQ(frame(base), covered) << name << ", then as before";
  }
  // The picture's handle moved: it draws elsewhere from the same place.
  frame(base);
  sprite.handleX = t;  // a tile to the left
  std::vector<uint8_t> moved(12, 0);
  moved[2 * 4 + 1] = moved[2 * 4 + 2] = 1;
  EXPECT_EQ(frame(base), moved) << "a new handle";

  // A screen that covers the canvas with a solid background each frame, and never clears:
  // the same frame again changes nothing, a sprite moved changes its tile alone.
  Image back;
  back.width = 4 * t, back.height = 3 * t, back.hasAlpha = false;
  back.frames.push_back(Frame{std::vector<uint32_t>(size_t(12 * t * t), 0xFF203040u), {}});
  const std::unique_ptr<CpuFrames> backFrames = MakeCpuFrames(back);
  DrawState cover = plain;
  cover.blend = kSolidBlend;
  auto screen = [&](float at) {
    canvas.DrawFrame(*backFrames, back, 0, 0, 0, cover);
    canvas.DrawFrame(*spriteFrames, sprite, 0, at, y, plain);
    const TileChanges& c = canvas.TakeChanges();
    return std::vector<uint8_t>(c.changed.begin(), c.changed.end());
  };
  sprite.handleX = 0;
  screen(x);
  EXPECT_EQ(screen(x), std::vector<uint8_t>(12, 0)) << "covered again, no clear";
  EXPECT_EQ(screen(x + 1), covered) << "covered again, the sprite moved";
}

// A tile counted unchanged holds the same pixels: pictures, filtered and not, drawn at random
// fractional places and then a little further on, at a scale of 1 and another; whenever the
// second draw is counted as no change, its pixels are those of the first.
TEST(ScaledOutput, ADrawCountedUnchangedDrawsTheSamePixels) {
  std::mt19937 random(11);
  for (const int32_t flags : {int32_t{kDefaultImageFlags}, int32_t{0}}) {
    Image sprite;
    sprite.width = 12, sprite.height = 9, sprite.flags = flags;
    Frame frame;
    for (int i = 0; i < 12 * 9; ++i) frame.pixels.push_back(uint32_t(random()) | 0x80000000u);
    sprite.frames.push_back(frame);
    const std::unique_ptr<CpuFrames> frames = MakeCpuFrames(sprite);
    CpuCanvas canvas(64, 64);
    int alike = 0, moved = 0;
    for (int trial = 0; trial < 400; ++trial) {
      const float scale = trial % 4 == 3 ? 1.5f : 1.0f;
      const DrawState state{kAlphaBlend, 255, 255, 255, 255, scale, scale};
      const float x = 20.0f + float(random() % 100000) / 100000.0f;
      const float y = 20.0f + float(random() % 100000) / 100000.0f;
      const float step = float(random() % 40) / 4096.0f;  // up to a hundredth of a pixel
      canvas.Clear();
      canvas.DrawFrame(*frames, sprite, 0, x, y, state);
      canvas.TakeChanges();
      const std::vector<uint32_t> before = canvas.Read();
      canvas.Clear();
      canvas.DrawFrame(*frames, sprite, 0, x + step, y + step / 2, state);
      const TileChanges& changes = canvas.TakeChanges();
      if (std::count(changes.changed.begin(), changes.changed.end(), 1) != 0) {
        ++moved;
        continue;
      }
      ++alike;
      ASSERT_EQ(canvas.Read(), before)
          << "flags " << flags << ", at " << x << "," << y << " and " << step << " further";
    }
    EXPECT_GT(alike, 50) << flags;  // the case is met often enough to mean something
    EXPECT_GT(moved, 50) << flags;
  }
}

// The two-pass scale gives pixman's bilinear pixels, within a level of each channel (on
// pixman's SSE2 path, which samples the same way, the very same), up and down, at sizes that
// do not divide; and any part of the output scaled alone gives that part of the whole.
TEST(ScaledOutput, TheTwoPassScaleGivesPixmansPixels) {
  constexpr int kTolerance = 1;
  struct Case {
    int32_t canvasW, canvasH, outW, outH;
  };
  for (const Case& c : {Case{160, 96, 400, 240}, Case{160, 96, 150, 90}, Case{150, 91, 451, 271},
                        Case{64, 48, 180, 135}, Case{1024, 768, 1440, 1080}}) {
    SCOPED_TRACE(::testing::Message()
                 << c.canvasW << "x" << c.canvasH << " to " << c.outW << "x" << c.outH);
    const std::unique_ptr<SeparableBilinear> scale =
        SeparableBilinear::Make(c.canvasW, c.canvasH, c.outW, c.outH);
    if (!scale) GTEST_SKIP() << "no vector instructions known here";
    std::mt19937 random(11);
    std::vector<uint32_t> canvas(size_t(c.canvasW) * size_t(c.canvasH));
    for (uint32_t& p : canvas) p = uint32_t(random()) | 0xFF000000u;
    Output pixman(c.outW, c.outH, PIXMAN_x8r8g8b8);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, c.canvasW, c.canvasH,
                                                      canvas.data(), c.canvasW * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(c.canvasW) / c.outW),
                                pixman_double_to_fixed(double(c.canvasH) / c.outH));
    pixman_image_set_transform(source, &t);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, pixman.image, 0, 0, 0, 0, 0, 0, c.outW,
                             c.outH);
    pixman_image_unref(source);
    std::vector<uint32_t> whole(size_t(c.outW) * size_t(c.outH));
    std::vector<uint16_t> scratch;
    scale->Scale(canvas.data(), {0, 0, c.outW, c.outH}, whole.data(), c.outW, scratch);
    int worst = 0;
    for (size_t i = 0; i < whole.size(); ++i)
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((whole[i] >> shift) & 255) -
                                         int((pixman.pixels[i] >> shift) & 255)));
    EXPECT_LE(worst, kTolerance);
    for (int i = 0; i < 20; ++i) {
      const int32_t x = int32_t(random() % uint32_t(c.outW)),
                    y = int32_t(random() % uint32_t(c.outH));
      const OutputRect part{x, y, 1 + int32_t(random() % uint32_t(c.outW - x)),
                            1 + int32_t(random() % uint32_t(c.outH - y))};
      std::vector<uint32_t> alone(size_t(part.w) * size_t(part.h));
      scale->Scale(canvas.data(), part, alone.data(), part.w, scratch);
      for (int32_t yy = 0; yy < part.h; ++yy)
        for (int32_t xx = 0; xx < part.w; ++xx)
          ASSERT_EQ(alone[size_t(yy * part.w + xx)],
                    whole[size_t((part.y + yy) * c.outW + part.x + xx)])
              << "part " << part.x << "," << part.y << " " << part.w << "x" << part.h;
    }
  }
}

// What is sent covers the union of the changed rectangles exactly, each pixel once, in bands
// of equal height from the top down and from left to right within a band, as X's fastest clip
// order wants; rectangles side by side or one above another with the same span become one.
TEST(ScaledOutput, TheChangedRectanglesAreSentAsBandsOfTheirUnion) {
  EXPECT_EQ(Banded({{0, 0, 10, 10}, {10, 0, 5, 10}, {0, 10, 15, 4}}).size(), 1u);
  EXPECT_EQ(Banded({{0, 0, 4, 4}, {2, 2, 4, 4}}).size(), 3u);
  EXPECT_TRUE(Banded({}).empty());
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    constexpr int32_t kW = 90, kH = 70;
    std::vector<uint8_t> changed(kW * kH, 0), covered(kW * kH, 0);
    std::vector<OutputRect> rects;
    for (int i = int(random() % 30); i > 0; --i) {
      OutputRect r{int32_t(random() % kW), int32_t(random() % kH), 1 + int32_t(random() % 20),
                   1 + int32_t(random() % 20)};
      r.w = std::min(r.w, kW - r.x), r.h = std::min(r.h, kH - r.y);
      rects.push_back(r);
      for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x) changed[size_t(y * kW + x)] = 1;
    }
    const std::vector<OutputRect> bands = Banded(rects);
    for (size_t i = 0; i < bands.size(); ++i) {
      const OutputRect& r = bands[i];
      if (i > 0) {
        const OutputRect& p = bands[i - 1];
        const bool sameBand = p.y == r.y && p.h == r.h && p.x + p.w < r.x;
        ASSERT_TRUE(sameBand || p.y + p.h <= r.y) << "round " << round << ", " << i;
      }
      for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x)
          ASSERT_EQ(covered[size_t(y * kW + x)]++, 0) << "round " << round << " overlaps";
    }
    ASSERT_EQ(covered, changed) << "round " << round;
  }
}

}  // namespace
}  // namespace platform
