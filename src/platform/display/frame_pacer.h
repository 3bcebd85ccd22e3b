// When to show the next frame at a chosen rate, from microsecond readings alone (so it can
// be checked without a display): a deadline schedule for timer pacing, and a watch on vertical
// sync that waits out the period when a present comes back early, as on virtual displays.
// Paced by the timer, the wait comes after a present, up to the time that the work of a frame
// (its logic ticks, reading the keys, and its drawing) needs before the next deadline: so a
// key is read as late as can be before the picture that shows it, not a period earlier.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display/display.h"

namespace platform {

// The modes the canvas can be shown in as it is, without switching the monitor's mode: its
// size at each display's desktop depth and rate (hertz 0: the display states none), once each,
// in display order. The other modes a monitor lists are never offered. With no display to ask,
// the canvas at 32 bits and the display's own rate.
std::vector<DisplayMode> CanvasModes(const std::vector<DisplayMode>& desktops, int32_t canvasWidth,
                                     int32_t canvasHeight);

struct Pacing {
  int32_t hertz = 60;
  bool vsync = false;
};

// How to pace frames at the rate asked for (0: the display's own) on a display that runs at
// displayHertz (0: not stated): by vertical sync at the display's rate wherever it states one
// and vertical sync can be had, since no other pace fits the panel; otherwise by the timer at
// the rate asked for, or at the display's own (60 when nothing is known).
Pacing ChoosePacing(int32_t askedHertz, int32_t displayHertz, bool vsyncPossible);

class FramePacer {
 public:
  // Rate in hertz (above 0); vsync: the display is believed to hold presents to this rate.
  void Start(int32_t hertz, bool vsync);
  // The time to wait for before presenting.
  int64_t BeforePresent(int64_t nowUs);
  // The time to wait for after the present came back at nowUs.
  int64_t AfterPresent(int64_t nowUs);
  // Timer: how long before a deadline the next frame's work starts.
  int64_t LeadUs() const;
  bool vsync() const { return vsync_; }
  int64_t periodUs() const { return periodUs_; }

 private:
  int64_t periodUs_ = 16667;
  bool vsync_ = false;
  int64_t deadlineUs_ = -1;      // timer: when the next frame may be shown
  int64_t lastShownUs_ = -1;     // vsync: when the last present came back (or was waited out)
  int32_t earlyReturns_ = 0;     // vsync: presents in a row that came back well inside a period
  int64_t wokeUs_ = -1;          // timer: when the wait after the last present ended
  std::vector<int64_t> workUs_;  // timer: the last frames' work, from the wait to the present
  size_t nextWork_ = 0;
};

}  // namespace platform
