#include "platform/system/clock.h"

#include <SDL.h>

#include <chrono>
#include <exception>
#include <random>

#include "platform/system/system.h"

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
  if (ms > 0) SleepFor(ms);
}

uint64_t SystemClock::LaunchBits() const {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  uint64_t bits =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  try {
    std::random_device device;
    bits ^= (static_cast<uint64_t>(device()) << 32) | device();
  } catch (const std::exception&) {
    // No random source: the time of day alone still differs from launch to launch.
  }
  return bits;
}

}  // namespace platform
