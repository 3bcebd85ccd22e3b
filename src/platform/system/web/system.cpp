// The system in the browser: the game's thread is the page's, so every wait returns control to
// the page (an await under ASYNCIFY) and lets the workers use the time before it; the page's
// console stands for the standard error stream, and the canvas is the only window.
#include "platform/system/system.h"

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "platform/system/web/page.h"

namespace platform {
namespace {

// A margin before the next animation frame is due, for the page's own work.
constexpr double kFrameMarginMs = 2.0;
// The longest the game keeps the page's thread in one go while it loads.
constexpr double kLongestHoldMs = 8.0;

// The page's animation frames, watched from the first wait on: when the last came and how far
// apart they come.
// clang-format off
EM_JS(void, krellix_watch_frames, (), {
  if (Module.krellixFrames) return;
  const frames = Module.krellixFrames = {last : performance.now(), period : 1000 / 60};
  const tick = (t) => {
    const gap = t - frames.last;
    if (gap > 4 && gap < 50) frames.period += (gap - frames.period) / 8;
    frames.last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});
// clang-format on

// clang-format off
EM_JS(double, krellix_next_frame_due, (), {
  const frames = Module.krellixFrames;
  const now = performance.now();
  let due = frames.last + frames.period;
  while (due < now) due += frames.period;
  return due;
});
// clang-format on

// Resolves at the next animation frame, after `timeout` ms when that is 0 or more, or after
// 100 ms while the page is hidden (it gets no animation frames then).
// clang-format off
EM_ASYNC_JS(void, krellix_await_frame, (double timeout), {
  await new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (!done) {
        done = true;
        resolve();
      }
    };
    // The page hidden or closed wakes the game at once (krellix-page.js), to save.
    Module.krellixWake = finish;
    requestAnimationFrame(finish);
    if (timeout >= 0) setTimeout(finish, timeout);
    if (document.hidden) setTimeout(finish, 100);
  });
});
// clang-format on

// clang-format off
EM_ASYNC_JS(void, krellix_sleep, (double ms), {
  await new Promise((resolve) => {
    Module.krellixWake = resolve;
    setTimeout(resolve, ms);
  });
});
// clang-format on

// clang-format off
EM_JS(void, krellix_session_ended, (), {
  if (Module.krellixEnded) Module.krellixEnded();
});
// clang-format on

// The page's thread as the game uses it: milliseconds of its own work and of the workers', for
// the figures of a frame's cost (krellix-page.js reads them).
// clang-format off
EM_JS(void, krellix_count_busy, (double game, double workers), {
  const stats = window.krellixStats;
  if (!stats) return;
  stats.gameMs += game;
  stats.workerMs += workers;
});
// clang-format on

// clang-format off
EM_JS(int, krellix_take_save_request, (), {
  const wanted = Module.krellixSaveWanted;
  Module.krellixSaveWanted = false;
  return wanted ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, krellix_typing_asked, (), {
  if (Module.krellixTypingAsked) Module.krellixTypingAsked();
});
// clang-format on

double g_resumed = -1;  // when the page last handed the thread back to the game

// Runs the workers until `until`, and counts the time since the game last had the thread.
void BeforeWait(double until) {
  const double start = page::Now();
  page::RunWorkersUntil(until);
  const double end = page::Now();
  if (g_resumed >= 0) krellix_count_busy(start - g_resumed, end - start);
}

}  // namespace

namespace page {

void AwaitFrame(double timeoutMs) {
  krellix_watch_frames();
  double until = krellix_next_frame_due() - kFrameMarginMs;
  if (timeoutMs >= 0) until = std::min(until, Now() + timeoutMs);
  BeforeWait(until);
  const double left = timeoutMs >= 0 ? std::max(0.0, until + kFrameMarginMs - Now()) : -1.0;
  krellix_await_frame(left);
  g_resumed = Now();
}

void KeepResponsive() {
  if (g_resumed >= 0 && Now() - g_resumed > kLongestHoldMs) Sleep(0);
}

void Sleep(double ms) {
  const double end = Now() + ms;
  BeforeWait(end - kFrameMarginMs);
  krellix_sleep(std::max(0.0, end - Now()));
  g_resumed = Now();
}

}  // namespace page

void WaitForSystemEvent(int32_t ms) { page::AwaitFrame(ms); }

void SleepFor(int32_t ms) { page::Sleep(ms); }

bool TakeSaveRequest() { return krellix_take_save_request() != 0; }

void SessionEnded() { krellix_session_ended(); }

void TypingAsked() { krellix_typing_asked(); }

// The page gives every program its streams: there is nothing to keep open.
void KeepStandardStreamsOpen() {}

void WriteStandardError(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// The page has one thread, so nobody else can be waiting to end it: this ends the program.
void WaitToBeEnded() { emscripten_force_exit(255); }

// Nothing in the browser prints complaints of its own.
QuietStandardError::QuietStandardError() = default;
QuietStandardError::~QuietStandardError() = default;

// A canvas that cannot be drawn on says so through the call that made it.
WindowSystemTrap::WindowSystemTrap() = default;
WindowSystemTrap::~WindowSystemTrap() = default;
bool WindowSystemTrap::Failed(SDL_Window*) { return false; }

std::string UnreachableDesktop() { return "the page's canvas could not be had"; }

}  // namespace platform
