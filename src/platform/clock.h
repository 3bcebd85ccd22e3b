// The millisecond clock and sleep. Called by the frame loop, the intro's waits and the
// timed messages. Real time never goes backwards within a run (a 64-bit count since the
// clock was made); a test or a replay can switch to a scripted clock that only moves when
// told to, and then Delay() advances it instead of sleeping.
#pragma once
#include <cstdint>

namespace platform {

// The milliseconds from `then` to `now`, two readings of MilliSecs(), right across the 32-bit
// wrap; negative when `now` is the earlier one.
constexpr int32_t MilliSecsSince(int32_t then, int32_t now) {
  return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
}

class Clock {
 public:
  Clock();

  // Milliseconds since an arbitrary origin, as a 32-bit value (wraps after ~24 days).
  int32_t MilliSecs() const;
  // Sleeps; on a scripted clock advances it by ms instead.
  void Delay(int32_t ms);

  // Scripted mode: MilliSecs() returns exactly what the test set.
  void SetScripted(int32_t ms);
  void Advance(int32_t ms);
  bool scripted() const { return scripted_; }

  // Microseconds of real time since the clock was made (pacing, benchmarks).
  int64_t MicroSecs() const;

 private:
  bool scripted_ = false;
  int32_t scriptedMs_ = 0;
  uint64_t origin_ = 0;  // performance counter at construction
};

}  // namespace platform
