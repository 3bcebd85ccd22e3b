/*
 * Turns a positive wait into an immediate step of the counter.
 */
#include "platform/testing/clock_scripted.h"

namespace platform {

void ScriptedClock::Delay(int32_t ms) {
  if (ms > 0) Advance(ms);
}

void ScriptedClock::Advance(int32_t ms) {
  // Added unsigned because signed overflow is undefined: 2147483647 plus 1 becomes -2147483648.
  ms_ = static_cast<int32_t>(static_cast<uint32_t>(ms_) + static_cast<uint32_t>(ms));
}

ScriptedClock& Scripted(Clock& clock) { return dynamic_cast<ScriptedClock&>(clock); }

}  // namespace platform
