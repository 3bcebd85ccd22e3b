// What the sound decoders accept from a file's header before they trust its numbers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

inline bool SoundRateOk(int64_t rate) { return rate >= 1000 && rate <= 384000; }
// About 100 minutes at 44100 Hz: more than any sound of the game, far less than memory.
inline constexpr size_t kMaxSoundFrames = size_t{1} << 28;

}  // namespace platform
