// The key codes the game reads (the input layer's table: by the key's position on the
// keyboard), and the two typed characters it treats specially.
#pragma once
#include <cstdint>

namespace key {
inline constexpr int32_t Escape = 27;
inline constexpr int32_t Space = 32;
inline constexpr int32_t Left = 37;
inline constexpr int32_t Right = 39;
inline constexpr int32_t J = 74;
inline constexpr int32_t M = 77;
inline constexpr int32_t P = 80;
inline constexpr int32_t X = 88;
inline constexpr int32_t Z = 90;
inline constexpr int32_t LeftAlt = 164;
}  // namespace key

namespace typed {
inline constexpr int32_t Backspace = 8;
inline constexpr int32_t Enter = 13;
}  // namespace typed
