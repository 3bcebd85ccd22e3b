// The program's ways out. RuntimeError is the fatal error of start-up: the message goes to
// the standard error stream unchanged, with no line break, and the program exits at once with
// status -1 (255). End is the normal exit. Both give the display back first.
#pragma once
#include <string_view>

namespace platform {

[[noreturn]] void RuntimeError(std::string_view message);
[[noreturn]] void End();

// Registers what must run before any exit (closing the display). Set by the display.
void SetExitCleanup(void (*cleanup)());

}  // namespace platform
