// What the systems share of the work beside the game: the crew, over each system's workers.
#include "platform/system/worker.h"

#include <system_error>

namespace platform {

WorkCrew::WorkCrew(int32_t helpers) {
  for (int32_t i = 0; i < helpers; ++i) {
    try {
      workers_.emplace_back([this, i] { Serve(i + 1); });
    } catch (const std::system_error&) {
      break;  // fewer helpers: the caller does the rest
    }
  }
}

WorkCrew::~WorkCrew() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  workers_.clear();  // each joins
}

// Takes parts until none are left.
void WorkCrew::Work(int32_t worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (next_ < parts_) {
    const int32_t part = next_++;
    ++busy_;
    lock.unlock();
    (*job_)(part, worker);
    lock.lock();
    --busy_;
  }
  if (busy_ == 0) done_.notify_all();
}

void WorkCrew::Serve(int32_t worker) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || round_ != seen; });
      if (stop_) return;
      seen = round_;
    }
    Work(worker);
  }
}

void WorkCrew::Run(int32_t parts, const std::function<void(int32_t, int32_t)>& job) {
  if (parts <= 0) return;
  if (workers_.empty() || parts == 1) {
    for (int32_t p = 0; p < parts; ++p) job(p, 0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    parts_ = parts;
    next_ = 0;
    ++round_;
  }
  wake_.notify_all();
  Work(0);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return next_ >= parts_ && busy_ == 0; });
  job_ = nullptr;
}

}  // namespace platform
