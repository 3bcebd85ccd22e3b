// The game's one source of chance: Rand(a, b), uniform over the range between a and b with
// both ends included, whichever is larger. Seeded once from the clock at start-up; tests seed
// it themselves, so a run is reproducible from its seed.
#pragma once
#include <cstdint>

class Random {
 public:
  void SeedRnd(int32_t seed) {
    // splitmix64 spreads a small seed over the whole state.
    uint64_t z = static_cast<uint64_t>(static_cast<uint32_t>(seed)) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state_ = (z ^ (z >> 31)) | 1u;
  }

  int32_t Rand(int32_t a, int32_t b) {
    const int64_t lo = a < b ? a : b;
    const int64_t hi = a < b ? b : a;
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1u;
    // Lemire's multiply-shift maps 32 random bits onto the span without a division.
    const uint64_t r = static_cast<uint64_t>(Next32()) * span;
    return static_cast<int32_t>(lo + static_cast<int64_t>(r >> 32));
  }

  uint64_t state() const { return state_; }

 private:
  uint32_t Next32() {  // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
  }
  uint64_t state_ = 0x853C49E6748FEA9Bull;
};

// The seed of a launch: the millisecond clock's reading (a few ms after the platform was made,
// so much the same every time) mixed with bits that differ from launch to launch. With no such
// bits (a scripted clock) the seed is the reading itself.
inline int32_t LaunchSeed(int32_t clockMs, uint64_t launchBits) {
  const auto folded = static_cast<uint32_t>(launchBits ^ (launchBits >> 32));
  return static_cast<int32_t>(static_cast<uint32_t>(clockMs) ^ folded);
}
