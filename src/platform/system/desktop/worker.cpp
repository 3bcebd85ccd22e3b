// Workers on the desktops: threads of their own.
#include "platform/system/worker.h"

#include <algorithm>
#include <thread>

namespace platform {

struct Worker::State {
  std::thread thread;
};

Worker::Worker() = default;
Worker::Worker(std::function<void()> work)
    : state_(std::make_unique<State>(State{std::thread(std::move(work))})) {}
Worker::Worker(Worker&& other) noexcept = default;
Worker& Worker::operator=(Worker&& other) noexcept {
  // Destroying a thread that is still joinable would terminate the program, so the old one is
  // finished first.
  join();
  state_ = std::move(other.state_);
  return *this;
}
Worker::~Worker() { join(); }

bool Worker::joinable() const { return state_ && state_->thread.joinable(); }

// Does nothing on an empty, moved-from or already joined worker, so the destructor may follow it.
void Worker::join() {
  if (joinable()) state_->thread.join();
}

void Cooperate() {}

void RunWorkersUntil(const std::function<bool()>&) {}

// hardware_concurrency may return 0 for unknown, which becomes 1 here.
unsigned HelperThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace platform
