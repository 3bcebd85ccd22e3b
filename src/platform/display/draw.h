// 2D drawing on the 1024 x 768 canvas: images with handles and frames, blend modes, tint,
// alpha, scale, clearing, the built-in 8 x 16 text font, and reading the canvas back (tests,
// screenshots). Called by everything the game draws. The drawing state is global to the
// service and lasts until changed.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/display/image.h"

namespace platform {

class Display;

enum BlendMode : int32_t { kSolidBlend = 2, kAlphaBlend = 3 };

class Draw {
 public:
  explicit Draw(Display& display);
  ~Draw();

  void SetBlend(int32_t mode);                     // 2 solid, 3 alpha; others ignored
  void SetColor(int32_t r, int32_t g, int32_t b);  // each clamped to 0..255
  void SetAlpha(float a);                          // clamped to 0..1, kept as (int)(a * 255)
  void SetScale(float sx, float sy);
  int32_t blend() const { return blend_; }
  int32_t red() const { return r_; }
  int32_t green() const { return g_; }
  int32_t blue() const { return b_; }
  float alpha() const { return alpha_; }  // the kept 8-bit value / 255
  int32_t alpha8() const { return alpha8_; }
  float scaleX() const { return sx_; }
  float scaleY() const { return sy_; }
  // How many image frames have been drawn so far: tests weigh what a screen costs by it.
  int64_t imagesDrawn() const { return imagesDrawn_; }

  // Frame `frame` with the handle on (x, y); fractions allowed. Filtered or nearest by the
  // image's flags; sampling never crosses into a neighbouring frame of the strip.
  void DrawImage(const Image& image, float x, float y, int32_t frame);
  // Makes the image's texture now rather than at its first draw (while nothing waits for it).
  void PrepareImage(const Image& image);
  void Cls();
  // Built-in font: 8 px per character of code 32..127, others skipped.
  void DrawText(std::string_view text, float x, float y);
  static int32_t TextWidth(std::string_view text);

  // Reads the canvas (not the window) as 0xAARRGGBB, 1024 x 768 row by row.
  std::vector<uint32_t> ReadCanvas();
  // Writes the canvas as a PNG file (screenshots for the docs and the tests).
  bool SaveCanvasPng(const char* path);

 private:
  Display& display_;
  int32_t blend_ = kAlphaBlend;
  int32_t r_ = 255, g_ = 255, b_ = 255;
  float alpha_ = 1.0f;
  int32_t alpha8_ = 255;
  float sx_ = 1.0f, sy_ = 1.0f;
  int64_t imagesDrawn_ = 0;
};

}  // namespace platform
