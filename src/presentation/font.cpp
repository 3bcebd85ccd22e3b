// The proportional bitmap font, measured from its own picture, and the eight score digits.
#include "presentation/font.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/display/canvas.h"
#include "presentation/graphics.h"
#include "shell/game.h"

namespace {
constexpr int32_t kSpace = 37;
constexpr int32_t kSpaceWidth = 6;  // the space cell is empty, so it gets a width of its own
constexpr int32_t kHalfCell = 8;
constexpr int32_t kDigitWidth = 32;
constexpr size_t kScoreDigits = 8;
}  // namespace

void MeasureFont(Game& g) {
  g.fontWidth.fill(0);
  const platform::Image* font = g.images.imgFont.get();
  const int32_t glyphs = static_cast<int32_t>(g.fontWidth.size());
  for (int32_t glyph = 0; font != nullptr && glyph < glyphs && glyph < font->frameCount();
       ++glyph) {
    const platform::PixelMap map = platform::LockImage(*font, glyph);
    // One more than the rightmost column holding any ink, faint edges included.
    int32_t width = 0;
    for (int32_t c = platform::ImageWidth(*font) - 1; c >= 0 && width == 0; --c) {
      for (int32_t r = 0; r < platform::ImageHeight(*font); ++r) {
        if ((platform::ReadPixel(map, c, r) >> 24) != 0) {
          width = c + 1;
          break;
        }
      }
    }
    g.fontWidth[glyph] = width;
    platform::UnlockImage(*font, glyph);
  }
  g.fontWidth[kSpace] = kSpaceWidth;
}

int32_t CharIndex(char ch) {
  const size_t at = kGlyphOrder.find(ch);
  return at == std::string_view::npos ? kSpace : static_cast<int32_t>(at);
}

int32_t GetFontWidth(const Game& g, std::string_view text) {
  // A text wider than any integer can say (a name read from "scores" may be any length) is
  // as wide as the largest one.
  constexpr int64_t kWidest = std::numeric_limits<int32_t>::max();
  int64_t width = 0;
  for (char ch : text) {
    width += g.fontWidth[CharIndex(ch)];
    if (width >= kWidest) return static_cast<int32_t>(kWidest);
  }
  return static_cast<int32_t>(width);
}

void DrawFont(Game& g, std::string_view text, int32_t x, int32_t y, int32_t centreX,
              int32_t centreY) {
  int64_t pen = x;
  if (centreX != 0) pen -= GetFontWidth(g, text) / 2;
  if (centreY != 0) y -= kHalfCell;
  // Glyphs hang to the right of the pen, so once it passes the canvas's right edge nothing
  // more can be seen (unless they are mirrored): a name of any length costs one line of text.
  const bool mirrored = g.pf.draw.scaleX() < 0.0f;
  for (char ch : text) {
    if (pen >= platform::kCanvasWidth && !mirrored) break;
    const int32_t glyph = CharIndex(ch);
    DrawImage(g, g.images.imgFont, static_cast<float>(pen), static_cast<float>(y), glyph);
    pen += g.fontWidth[glyph];
  }
}

void DrawDigits(Game& g, std::string_view digits, int32_t x, int32_t y) {
  std::string padded = "0000000";
  padded += digits;
  const size_t from = padded.size() > kScoreDigits ? padded.size() - kScoreDigits : 0;
  for (char ch : std::string_view(padded).substr(from)) {
    // Only digits have a picture; anything else leaves its place empty.
    if (ch >= '0' && ch <= '9')
      DrawImage(g, g.images.imgDigits, static_cast<float>(x), static_cast<float>(y), ch - '0');
    x += kDigitWidth;
  }
}
