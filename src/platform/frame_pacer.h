// When to show the next frame at a chosen rate, from microsecond readings alone (so it can
// be checked without a display): a deadline schedule for timer pacing, and a watch on vertical
// sync that waits out the period when a present comes back early, as on virtual displays.
#pragma once
#include <cstdint>

namespace platform {

class FramePacer {
 public:
  // Rate in hertz (above 0); vsync: the display is believed to hold presents to this rate.
  void Start(int32_t hertz, bool vsync);
  // The time to wait for before presenting.
  int64_t BeforePresent(int64_t nowUs);
  // The time to wait for after the present came back at nowUs.
  int64_t AfterPresent(int64_t nowUs);
  bool vsync() const { return vsync_; }
  int64_t periodUs() const { return periodUs_; }

 private:
  int64_t periodUs_ = 16667;
  bool vsync_ = false;
  int64_t deadlineUs_ = -1;   // timer: when the next frame may be shown
  int64_t lastShownUs_ = -1;  // vsync: when the last present came back (or was waited out)
  int32_t earlyReturns_ = 0;  // vsync: presents in a row that came back well inside a period
};

}  // namespace platform
