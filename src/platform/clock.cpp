#include "platform/clock.h"

#include <SDL.h>

namespace platform {

Clock::Clock() : origin_(SDL_GetPerformanceCounter()) {}

int64_t Clock::MicroSecs() const {
  const uint64_t ticks = SDL_GetPerformanceCounter() - origin_;
  const uint64_t freq = SDL_GetPerformanceFrequency();
  return static_cast<int64_t>((ticks / freq) * 1000000u + (ticks % freq) * 1000000u / freq);
}

int32_t Clock::MilliSecs() const {
  if (scripted_) return scriptedMs_;
  // The count starts at 0 and only grows; the 32-bit view wraps like any millisecond counter.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(MicroSecs() / 1000)));
}

void Clock::Delay(int32_t ms) {
  if (ms <= 0) return;
  if (scripted_) {
    Advance(ms);
    return;
  }
  SDL_Delay(static_cast<uint32_t>(ms));
}

void Clock::SetScripted(int32_t ms) {
  scripted_ = true;
  scriptedMs_ = ms;
}

void Clock::Advance(int32_t ms) {
  scriptedMs_ = static_cast<int32_t>(static_cast<uint32_t>(scriptedMs_) + static_cast<uint32_t>(ms));
}

}  // namespace platform
