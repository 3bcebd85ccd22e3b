// The built-in text font: 96 glyphs for the codes 32 to 127, each 8 x 16, white on
// transparent, as an image of 96 frames drawn unfiltered.
#pragma once
#include <memory>

#include "platform/display/image.h"

namespace platform {

constexpr int32_t kGlyphWidth = 8;
constexpr int32_t kGlyphHeight = 16;
constexpr int32_t kFirstGlyph = 32;
constexpr int32_t kGlyphCount = 96;

std::unique_ptr<Image> MakeTextFont();

}  // namespace platform
