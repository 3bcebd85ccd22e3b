// Waiting in the browser: the game's thread is the page's, so every wait returns control to
// the page (an await under ASYNCIFY) and lets the workers use the time before it.
#include <emscripten.h>

#include <algorithm>

#include "platform/page_web.h"
#include "platform/wait.h"

namespace platform {
namespace {

// A margin before the next animation frame is due, for the page's own work.
constexpr double kFrameMarginMs = 2.0;

// The page's animation frames, watched from the first wait on: when the last came and how far
// apart they come.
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

EM_JS(double, krellix_next_frame_due, (), {
  const frames = Module.krellixFrames;
  const now = performance.now();
  let due = frames.last + frames.period;
  while (due < now) due += frames.period;
  return due;
});

// Resolves at the next animation frame, after `timeout` ms when that is 0 or more, or after
// 100 ms while the page is hidden (it gets no animation frames then).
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

EM_ASYNC_JS(void, krellix_sleep, (double ms), {
  await new Promise((resolve) => {
    Module.krellixWake = resolve;
    setTimeout(resolve, ms);
  });
});

EM_JS(int, krellix_take_save_request, (), {
  const wanted = Module.krellixSaveWanted;
  Module.krellixSaveWanted = false;
  return wanted ? 1 : 0;
});

}  // namespace

namespace page {

void AwaitFrame(double timeoutMs) {
  krellix_watch_frames();
  double until = krellix_next_frame_due() - kFrameMarginMs;
  if (timeoutMs >= 0) until = std::min(until, Now() + timeoutMs);
  RunWorkersUntil(until);
  const double left = timeoutMs >= 0 ? std::max(0.0, until + kFrameMarginMs - Now()) : -1.0;
  krellix_await_frame(left);
}

void Sleep(double ms) {
  const double end = Now() + ms;
  RunWorkersUntil(end - kFrameMarginMs);
  krellix_sleep(std::max(0.0, end - Now()));
}

}  // namespace page

void WaitForSystemEvent(int32_t ms) { page::AwaitFrame(ms); }

void SleepFor(int32_t ms) { page::Sleep(ms); }

bool TakeSaveRequest() { return krellix_take_save_request() != 0; }

}  // namespace platform
