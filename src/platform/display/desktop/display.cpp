// The display's part that the desktops share: a borderless full-screen window, OpenGL, and
// frames paced by vertical sync or by a precise timer.
#include <algorithm>

#include "platform/display/sdl_internals.h"
#include "platform/system/clock.h"
#include "platform/system/system.h"

namespace platform {
namespace {
// Where the system's sleep can end late (SleepLatenessUs), the last of a shown frame's wait is
// spun, up to this; on Linux it sleeps to the deadline. Paced by the timer, the wait after a
// present ends where the next frame's work begins: it need not be precise to the microsecond,
// so it is never worth a spin.
constexpr int64_t kShownSpinUs = 300, kWakeSpinUs = 0;
}  // namespace

// Borderless too: a window manager may show the window with its frame and title bar for a
// moment before it takes it full screen.
uint32_t SystemWindowFlags() { return SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS; }

const char* GpuRenderDriver() { return "opengl"; }

// Sleeps to `spinUs` before the deadline, or less where the system's sleep ends on time, then
// spins on the counter for the rest: every microsecond spun is processor time.
void WaitUntil(const Clock& clock, int64_t deadlineUs, int64_t spinUs) {
  const int64_t spin = std::min(spinUs, SleepLatenessUs());
  for (int64_t left = deadlineUs - clock.MicroSecs(); left > 0;
       left = deadlineUs - clock.MicroSecs()) {
    if (left > spin) SleepPreciselyFor(left - spin);
  }
}

void ShowFrame(DisplayInternals& in, const Clock& clock, int32_t sync, bool paced) {
  // Flip(0) shows the frame at once, without waiting for the display's refresh.
  SetPresentWaits(in, in.vsync && sync != 0);
  // The CPU canvas's frame is scaled before the wait: at the deadline it is only sent, at the
  // same moment whatever its scaling cost.
  if (in.cpu) PrepareCpu(in);
  if (paced) WaitUntil(clock, in.pacer.BeforePresent(clock.MicroSecs()), kShownSpinUs);
  PresentFrame(in);
  if (paced) {
    const int64_t spinUs = in.pacer.vsync() ? kShownSpinUs : kWakeSpinUs;
    WaitUntil(clock, in.pacer.AfterPresent(clock.MicroSecs()), spinUs);
    if (in.vsync && !in.pacer.vsync()) {
      // Vertical sync does not hold the presents back: the pacer's timer has taken over.
      SetPresentWaits(in, false);
      in.vsync = false;
    }
  }
}

}  // namespace platform
