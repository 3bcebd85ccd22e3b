// The canvas every screen is composed on, in the game's own pixels: x 0 to 1023 to the right,
// y 0 to 767 downward. The display opens at this size and scales it to the monitor.
#pragma once
#include <cstdint>

namespace platform {

inline constexpr int32_t kCanvasWidth = 1024;
inline constexpr int32_t kCanvasHeight = 768;

}  // namespace platform
