// The program's ways out. RuntimeError is the fatal error of start-up: the message goes to
// the standard error stream unchanged, with no line break, and the program exits at once with
// status -1 (255). End is the normal exit. Both give the display back first.
#pragma once
#include <string_view>

namespace platform {

[[noreturn]] void RuntimeError(std::string_view message);
[[noreturn]] void End();

// The fatal error of an allocation that failed, on any thread and at any time: "Out of
// memory!" on the standard error stream and status -1 at once. The display is left to the
// window system to take back, since the allocation may have failed inside its own code.
inline constexpr std::string_view kOutOfMemory = "Out of memory!";
[[noreturn]] void OutOfMemory();

// From here on every allocation that fails ends in OutOfMemory: the C++ allocations on every
// system, and where the system lets the program see them (Linux), the C libraries' as well.
// Called first thing in main.
void WatchOperatorNew();
void WatchSystemAllocations();  // the system's own file: system/linux/memory.cpp on Linux
// Inline, so that only a program that calls it links the system's part.
inline void WatchMemory() {
  WatchOperatorNew();
  WatchSystemAllocations();
}

// Registers what must run before any exit (closing the display). Set by the display.
void SetExitCleanup(void (*cleanup)());

}  // namespace platform
