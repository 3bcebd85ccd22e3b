// The bitmap font of 40 glyphs and the eight large score digits.
#pragma once
#include <cstdint>
#include <string_view>

struct Game;

inline constexpr std::string_view kGlyphOrder = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ. -&";

// Fills g.fontWidth from imgFont: one more than the rightmost column with any ink; space 6.
void MeasureFont(Game& g);
int32_t CharIndex(char ch);
int32_t GetFontWidth(const Game& g, std::string_view text);
void DrawFont(Game& g, std::string_view text, int32_t x, int32_t y, int32_t centreX,
              int32_t centreY);
void DrawDigits(Game& g, std::string_view digits, int32_t x, int32_t y);
