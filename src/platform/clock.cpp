#include "platform/clock.h"

#include <SDL.h>

namespace platform {

Clock::Clock() : origin_(SDL_GetPerformanceCounter()) {}

int64_t Clock::MicroSecs() const {
  const uint64_t ticks = SDL_GetPerformanceCounter() - origin_;
  const uint64_t freq = SDL_GetPerformanceFrequency();
  return static_cast<int64_t>((ticks / freq) * 1000000u + (ticks % freq) * 1000000u / freq);
}

int32_t SystemClock::MilliSecs() const {
  // The count starts at 0 and only grows; the 32-bit view wraps like any millisecond counter.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(MicroSecs() / 1000)));
}

void SystemClock::Delay(int32_t ms) {
  if (ms > 0) SDL_Delay(static_cast<uint32_t>(ms));
}

}  // namespace platform
