// The pixel-exact overlap of two pictures for the rules of play. A picture that is not loaded
// touches nothing, so the rules run (and can be tested) without pictures.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/image.h"

inline bool Collide(const std::unique_ptr<platform::Image>& image1, int32_t x1, int32_t y1,
                    int32_t frame1, const std::unique_ptr<platform::Image>& image2, int32_t x2,
                    int32_t y2, int32_t frame2) {
  return image1 && image2 &&
         platform::ImagesCollide(*image1, x1, y1, frame1, *image2, x2, y2, frame2);
}
