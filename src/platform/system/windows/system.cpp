// The standard streams, the desktop and the GPU on Windows.
#define WIN32_LEAN_AND_MEAN
#include "platform/system/system.h"

#include <windows.h>

#include <string>

#include "platform/display/sdl_internals.h"
#include "platform/platform.h"

namespace platform {

// The system's own sleeps count whole milliseconds, and the standard library's cuts a shorter
// one to nothing, which the pacer would then spin away: a high-resolution timer (Windows 10
// from 1803 on) ends the wait on its tick, which can come late by a fraction of a millisecond,
// so the last of a wait that must end on time is spun. Each thread that waits keeps one timer,
// made on its first wait; where there is none to be had, whole milliseconds are slept.
void SleepPreciselyFor(int64_t us) {
  if (us <= 0) return;
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
  constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x2;
#endif
  thread_local const HANDLE timer = CreateWaitableTimerExW(
      nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_MODIFY_STATE | SYNCHRONIZE);
  if (timer != nullptr) {
    LARGE_INTEGER due;
    due.QuadPart = -us * 10;  // relative, in 100-nanosecond units
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) &&
        WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0)
      return;
  }
  Sleep(static_cast<DWORD>(us / 1000));
}

int64_t SleepLatenessUs() { return 300; }

// A program started from a desktop icon has no standard streams at all, and the system gives
// their handles to nothing else: there is nothing to keep open.
void KeepStandardStreamsOpen() {}

void WriteStandardError(std::string_view text) {
  const HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    // Started from the desktop, with nowhere to write: the player would see the game vanish
    // without a word, so the message is shown in a box instead.
    const std::string message(text);
    const int n = MultiByteToWideChar(CP_UTF8, 0, message.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n) : 1u, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, message.c_str(), -1, wide.data(), n);
    MessageBoxW(nullptr, wide.c_str(), L"Krellix", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return;
  }
  size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(text.size() - done < 65536 ? text.size() - done : 65536);
    if (!::WriteFile(out, text.data() + done, chunk, &n, nullptr) || n == 0) break;
    done += n;
  }
}

void WaitToBeEnded() {
  for (;;) Sleep(INFINITE);
}

// The sound and desktop drivers of Windows report to the debugger, never to the standard
// error stream: there is nothing to silence.
QuietStandardError::QuietStandardError() = default;
QuietStandardError::~QuietStandardError() = default;

// Windows reports a window's failures as the results of the calls that made it, which the
// display already looks at.
WindowSystemTrap::WindowSystemTrap() = default;
WindowSystemTrap::~WindowSystemTrap() = default;
bool WindowSystemTrap::Failed(SDL_Window*) { return false; }

std::string UnreachableDesktop() { return "the Windows desktop could not be reached"; }

// Windows shows no device nodes; whether OpenGL is a GPU's or a software one is told by its
// renderer string once a context exists (IsSoftwareRasteriser).
bool HasGpuDevice() { return true; }

}  // namespace platform
