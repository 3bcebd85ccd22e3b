// The millisecond clock and sleep. Called by the frame loop, the intro's waits and the timed
// messages. Two variants, chosen when the platform is made (PlatformOptions::scriptedClock):
// SystemClock here, real time that never goes backwards within a run, and ScriptedClock
// beside it (clock_scripted.h), which tests and replays move by hand.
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
  virtual ~Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // Milliseconds since an arbitrary origin, as a 32-bit value (wraps after ~24 days).
  virtual int32_t MilliSecs() const = 0;
  // Sleeps for ms; a scripted clock moves on by ms instead.
  virtual void Delay(int32_t ms) = 0;
  // False when time moves only when told: the display then shows each frame at once.
  virtual bool RealTime() const = 0;

  // Microseconds of real time since the clock was made, on either variant (pacing,
  // benchmarks).
  int64_t MicroSecs() const;

  // Bits that differ from one launch to the next, for seeding: the system's random bytes and
  // the time of day; none (0) on a scripted clock, whose runs must repeat exactly.
  virtual uint64_t LaunchBits() const = 0;

 protected:
  Clock();

 private:
  uint64_t origin_ = 0;  // performance counter at construction
};

// The system's clock: a 64-bit count since the clock was made, seen through 32 bits.
class SystemClock final : public Clock {
 public:
  int32_t MilliSecs() const override;
  void Delay(int32_t ms) override;
  bool RealTime() const override { return true; }
  uint64_t LaunchBits() const override;
};

}  // namespace platform
