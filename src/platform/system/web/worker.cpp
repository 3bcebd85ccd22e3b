// Workers in the browser: fibers on the page's one thread. A worker runs only inside a wait
// of the game (system/web/system.cpp) or a join, for a slice at a time, and hands the thread back
// in Cooperate() once its slice is spent; the game's own code never notices.
#include "platform/system/worker.h"

#include <emscripten.h>
#include <emscripten/fiber.h>

#include <algorithm>
#include <vector>

#include "platform/system/web/page.h"

namespace platform {

struct Worker::State {
  std::function<void()> work;
  emscripten_fiber_t fiber{};
  std::vector<char> stack;       // the fiber's C stack: the decoders keep large buffers there
  std::vector<char> asyncStack;  // where its call stack is kept while it waits
  bool done = false;
};

namespace {

constexpr size_t kStackBytes = 1 << 20;
constexpr size_t kAsyncStackBytes = 1 << 16;
constexpr double kSliceMs = 1.0;

// The page's one thread: the game's context, the worker running now (null: the game), and
// every worker not yet done, in the order they were started.
struct Scheduler {
  emscripten_fiber_t game{};
  std::vector<char> gameAsyncStack = std::vector<char>(kAsyncStackBytes);
  bool gameReady = false;
  Worker::State* running = nullptr;
  double sliceEnd = 0;
  std::vector<Worker::State*> live;
};
Scheduler& TheScheduler() {
  static Scheduler scheduler;
  return scheduler;
}

void Entry(void* arg) {
  auto* state = static_cast<Worker::State*>(arg);
  state->work();
  state->done = true;
  Scheduler& s = TheScheduler();
  s.running = nullptr;
  // A fiber never returns: this one is left behind for good.
  emscripten_fiber_swap(&state->fiber, &s.game);
}

// One slice of the worker, back here when it cooperates or ends.
void RunSlice(Worker::State& state, double untilMs) {
  Scheduler& s = TheScheduler();
  if (!s.gameReady) {
    emscripten_fiber_init_from_current_context(&s.game, s.gameAsyncStack.data(),
                                               s.gameAsyncStack.size());
    s.gameReady = true;
  }
  s.running = &state;
  s.sliceEnd = untilMs;
  emscripten_fiber_swap(&s.game, &state.fiber);
  s.running = nullptr;
  if (state.done) std::erase(s.live, &state);
}

}  // namespace

Worker::Worker() = default;

Worker::Worker(std::function<void()> work) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.work = std::move(work);
  s.stack.resize(kStackBytes);
  s.asyncStack.resize(kAsyncStackBytes);
  emscripten_fiber_init(&s.fiber, &Entry, &s, s.stack.data(), s.stack.size(), s.asyncStack.data(),
                        s.asyncStack.size());
  TheScheduler().live.push_back(&s);
}

Worker::Worker(Worker&& other) noexcept = default;

Worker& Worker::operator=(Worker&& other) noexcept {
  join();
  state_ = std::move(other.state_);
  return *this;
}

Worker::~Worker() { join(); }

bool Worker::joinable() const { return state_ && !state_->done; }

void Worker::join() {
  while (joinable()) RunSlice(*state_, page::Now() + kSliceMs);
}

void Cooperate() {
  Scheduler& s = TheScheduler();
  if (s.running == nullptr) {
    page::KeepResponsive();
    return;
  }
  if (page::Now() < s.sliceEnd) return;
  Worker::State* state = s.running;
  emscripten_fiber_swap(&state->fiber, &s.game);
}

// The page goes on meanwhile: the workers have the time up to each of its frames.
void RunWorkersUntil(const std::function<bool()>& done) {
  while (!done() && !TheScheduler().live.empty()) page::AwaitFrame(-1);
}

unsigned HelperThreads() { return 1; }

namespace page {

double Now() { return emscripten_get_now(); }

void RunWorkersUntil(double untilMs) {
  Scheduler& s = TheScheduler();
  // Each worker in turn for a slice, so that the short ones are done early.
  while (!s.live.empty() && Now() < untilMs) {
    const std::vector<Worker::State*> round = s.live;
    for (Worker::State* state : round) {
      const double now = Now();
      if (now >= untilMs) break;
      RunSlice(*state, std::min(untilMs, now + kSliceMs));
    }
  }
}

}  // namespace page
}  // namespace platform
