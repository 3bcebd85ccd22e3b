#include "platform/display/frame_pacer.h"

#include <algorithm>

namespace platform {
namespace {
// A present that comes back sooner than this share of a period was not held by the display.
constexpr int64_t kEarlyNumerator = 3, kEarlyDenominator = 4;
// A driver may queue a frame or two before it blocks; more than that in a row means vertical
// sync does not pace us, and the timer takes over.
constexpr int32_t kEarlyReturnsBeforeTimer = 3;
// The frames whose work sets the lead, and the time allowed over the work that half of them
// took: every millisecond of lead is a millisecond between reading the keys and showing what
// they did, and a frame that runs over it by a little is late by that much only (well within
// its period), its next one on the beat again; the longest are moments the system gave the
// processor to others.
constexpr size_t kWorkKept = 16;
constexpr int64_t kLeadMarginUs = 500;
}  // namespace

std::vector<DisplayMode> CanvasModes(const std::vector<DisplayMode>& desktops, int32_t canvasWidth,
                                     int32_t canvasHeight) {
  std::vector<DisplayMode> modes;
  for (const DisplayMode& d : desktops) {
    const DisplayMode m{canvasWidth, canvasHeight, d.depth, d.hertz};
    const bool known = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& o) {
      return o.depth == m.depth && o.hertz == m.hertz;
    });
    if (!known) modes.push_back(m);
  }
  if (modes.empty()) modes.push_back({canvasWidth, canvasHeight, 32, 0});
  return modes;
}

Pacing ChoosePacing(int32_t askedHertz, int32_t displayHertz, bool vsyncPossible) {
  if (displayHertz > 0 && vsyncPossible) return {displayHertz, true};
  return {askedHertz > 0 ? askedHertz : displayHertz > 0 ? displayHertz : 60, false};
}

void FramePacer::Start(int32_t hertz, bool vsync) {
  // Rounded up, so that the frames never come faster than the rate.
  periodUs_ = (1000000 + hertz - 1) / hertz;
  vsync_ = vsync;
  deadlineUs_ = -1;
  lastShownUs_ = -1;
  earlyReturns_ = 0;
  wokeUs_ = -1;
  workUs_.clear();
  nextWork_ = 0;
}

int64_t FramePacer::LeadUs() const {
  if (workUs_.empty()) return periodUs_;
  std::vector<int64_t> sorted = workUs_;
  std::sort(sorted.begin(), sorted.end());
  const int64_t work = sorted[sorted.size() / 2];
  return std::min(periodUs_, work + kLeadMarginUs);
}

int64_t FramePacer::BeforePresent(int64_t nowUs) {
  if (vsync_) return nowUs;
  if (wokeUs_ >= 0) {
    const int64_t work = std::max<int64_t>(0, nowUs - wokeUs_);
    if (workUs_.size() < kWorkKept)
      workUs_.push_back(work);
    else
      workUs_[nextWork_] = work;
    nextWork_ = (nextWork_ + 1) % kWorkKept;
  }
  // A frame late by more than a whole period starts a new schedule rather than rushing the
  // next ones to catch up.
  if (deadlineUs_ < 0 || nowUs - deadlineUs_ > periodUs_) deadlineUs_ = nowUs;
  return deadlineUs_;
}

int64_t FramePacer::AfterPresent(int64_t nowUs) {
  if (!vsync_) {
    deadlineUs_ += periodUs_;
    wokeUs_ = std::max(nowUs, deadlineUs_ - LeadUs());
    return wokeUs_;
  }
  if (lastShownUs_ >= 0 &&
      (nowUs - lastShownUs_) * kEarlyDenominator < periodUs_ * kEarlyNumerator) {
    const int64_t shown = lastShownUs_ + periodUs_;
    lastShownUs_ = shown;
    if (++earlyReturns_ >= kEarlyReturnsBeforeTimer) {
      vsync_ = false;
      deadlineUs_ = shown + periodUs_;
    }
    return shown;
  }
  earlyReturns_ = 0;
  lastShownUs_ = nowUs;
  return nowUs;
}

}  // namespace platform
