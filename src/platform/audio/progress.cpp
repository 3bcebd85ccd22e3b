/*
 * Keeps, under one mutex, the absolute frame each piece is filled up to, and derives from it both
 * the gapless count from frame 0 and the answer for threads waiting on a range.
 */
#include "platform/audio/progress.h"

#include <algorithm>

namespace platform {

Progress::Progress(int64_t frames, std::atomic<size_t>* run) : frames_(frames), run_(run) {}

void Progress::Split(std::span<const int64_t> starts) {
  const std::lock_guard lock(mutex_);
  starts_.assign(starts.begin(), starts.end());
  // A piece filled only up to its own start is empty.
  filled_ = starts_;
}

void Progress::Filled(size_t piece, int64_t to) {
  {
    const std::lock_guard lock(mutex_);
    filled_[piece] = std::max(filled_[piece], to);
    // Under the lock, so that the count only grows and follows every piece's samples.
    if (run_) run_->store(static_cast<size_t>(RunLocked()), std::memory_order_release);
  }
  changed_.notify_all();
}

void Progress::Fail() {
  {
    const std::lock_guard lock(mutex_);
    failed_ = true;
  }
  changed_.notify_all();
}

bool Progress::Wait(int64_t from, int64_t to) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return failed_ || Holds(from, to); });
  // Asked again because a failure also ends the wait, yet a range already filled still gives true.
  return Holds(from, to);
}

int64_t Progress::Run() {
  const std::lock_guard lock(mutex_);
  return RunLocked();
}

bool Progress::Holds(int64_t from, int64_t to) const {
  for (size_t i = 0; i < starts_.size(); ++i) {
    const int64_t end = i + 1 < starts_.size() ? starts_[i + 1] : frames_;
    if (std::max(from, starts_[i]) < std::min(to, end) && filled_[i] < std::min(to, end))
      return false;
  }
  return true;
}

int64_t Progress::RunLocked() const {
  for (size_t i = 0; i < starts_.size(); ++i) {
    const int64_t end = i + 1 < starts_.size() ? starts_[i + 1] : frames_;
    // With pieces at 0 and 100 of 200 frames, filled to 60 and 200, the count is 60; it jumps to
    // 200 once the first piece reaches 100.
    if (filled_[i] < end) return filled_[i];
  }
  return frames_;
}

}  // namespace platform
