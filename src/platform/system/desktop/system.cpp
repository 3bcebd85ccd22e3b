/*
 * Waits block the calling thread inside SDL, while the save, typing and session hooks do nothing.
 */
#include "platform/system/system.h"

#include <SDL.h>

namespace platform {

void WaitForSystemEvent(int32_t ms) { SDL_WaitEventTimeout(nullptr, ms); }

void SleepFor(int32_t ms) { SDL_Delay(static_cast<uint32_t>(ms)); }

bool TakeSaveRequest() { return false; }

void TypingAsked() {}

void SessionEnded() {}

}  // namespace platform
