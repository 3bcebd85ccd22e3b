// How the game's thread waits for the system: the intro's waits and the key waits (through
// Input::AwaitEvent) and the clock's sleep; and the system's request to save. On the desktops the thread sleeps
// (wait_desktop.cpp); in the browser every wait hands control back to the page
// (wait_web.cpp).
#pragma once
#include <cstdint>

namespace platform {

// Up to `ms` for an event of the window system.
void WaitForSystemEvent(int32_t ms);
// For `ms`.
void SleepFor(int32_t ms);
// True once after the system asked for the saved files to be written while the game goes on
// (the browser's page hidden or closed); never on the desktops.
bool TakeSaveRequest();

}  // namespace platform
