// What the platform asks of the operating system and its window system, one file of each kind
// per system beside the shared code: system/linux/system.cpp and system/linux/system_x11.cpp on
// Linux, system/windows/system.cpp on Windows, system/web/system.cpp in the browser, and
// system/desktop/system.cpp for what Linux and Windows share. Only the platform includes this.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Writes the text to the standard error stream as it stands, unbuffered; a fatal error's
// last word, so nothing is allocated and nothing is awaited.
void WriteStandardError(std::string_view text);

// Sleeps until the process is ended: a thread that has nothing left to do but that.
[[noreturn]] void WaitToBeEnded();

// While it lives, the standard error stream goes nowhere: some sound and desktop libraries
// print their own complaints when they find no device or no session, and the game says
// nothing of its own accord.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  [[maybe_unused]] long long saved_ = -1;  // the stream as it was, where the system keeps it
};

// While it lives, errors that the window system reports for a window or its drawing are
// counted instead of ending the program, so that the next drawing path can be tried.
class WindowSystemTrap {
 public:
  WindowSystemTrap();
  ~WindowSystemTrap();
  WindowSystemTrap(const WindowSystemTrap&) = delete;
  WindowSystemTrap& operator=(const WindowSystemTrap&) = delete;
  // Waits for the window system's answers to everything sent for the window, then tells
  // whether any of them was an error.
  static bool Failed(SDL_Window* window);

 private:
  [[maybe_unused]] void (*previous_)() = nullptr;  // the handler it replaced, put back after
};

// Why no desktop could be had, for the fatal message.
std::string UnreachableDesktop();

// How the game's thread waits (the intro's and the key waits through Input::AwaitEvent, the
// clock's sleep), the system's request to save, and the end of the session. On the desktops
// the thread sleeps (system/desktop/system.cpp); in the browser every wait hands control back to
// the page (system/web/system.cpp).

// Up to `ms` for an event of the window system.
void WaitForSystemEvent(int32_t ms);
// For `ms`.
void SleepFor(int32_t ms);
// For `us` microseconds, ending as close to that as the system's timers let a sleep end (the
// frame pacer's waits; desktops only).
void SleepPreciselyFor(int64_t us);
// How late such a sleep may end: what a wait that must end on time spins before its deadline.
int64_t SleepLatenessUs();
// True once after the system asked for the saved files to be written while the game goes on
// (the browser's page hidden or closed); never on the desktops.
bool TakeSaveRequest();
// The platform's session is over (the game has shut down): the browser's page says so.
void SessionEnded();
// The game is asking for typed characters (a name being entered): the browser's page offers
// the system's keyboard of a touch screen while it goes on asking; nothing on the desktops.
void TypingAsked();

}  // namespace platform
