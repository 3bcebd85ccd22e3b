// The clock of tests and replays: MilliSecs() reads exactly what was set, and Delay() moves it
// on instead of sleeping, so the game's waits cost no time. The platform makes it in place of
// the system's clock when PlatformOptions::scriptedClock is set.
#pragma once
#include <cstdint>

#include "platform/system/clock.h"

namespace platform {

class ScriptedClock final : public Clock {
 public:
  int32_t MilliSecs() const override { return ms_; }
  void Delay(int32_t ms) override;
  bool RealTime() const override { return false; }
  uint64_t LaunchBits() const override { return 0; }

  void Set(int32_t ms) { ms_ = ms; }
  void Advance(int32_t ms);  // wraps like the 32-bit reading

 private:
  int32_t ms_ = 0;
};

// A platform's clock, made scripted by its options; throws std::bad_cast when it is not.
ScriptedClock& Scripted(Clock& clock);

}  // namespace platform
