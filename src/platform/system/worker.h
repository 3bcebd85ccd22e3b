// Work done beside the game's thread: decoding and converting the sounds at start-up (audio.cpp),
// and the scale of a large window's picture shared out over a crew (display/scaled_output.cpp).
// Every thread of the platform is a Worker; nothing else starts one.
// On the desktops a worker is a thread of its own (system/desktop/worker.cpp). In the browser,
// whose page gives the program one thread, it is a fiber that runs in the time the game leaves free
// between its frames (system/web/worker.cpp); long work lets the game go on by calling Cooperate()
// between its steps.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class Worker {
 public:
  Worker();
  // Starts `work`; throws std::system_error when the system gives no worker.
  explicit Worker(std::function<void()> work);
  Worker(Worker&& other) noexcept;
  Worker& operator=(Worker&& other) noexcept;
  ~Worker();  // joins
  bool joinable() const;
  // Until the work is done (in the browser, by running it).
  void join();

  struct State;  // each system's own (system/desktop/worker.cpp, system/web/worker.cpp)

 private:
  std::unique_ptr<State> state_;
};

// Workers that share out the parts of one job with the caller, who waits for them all; made
// once and given job after job (the window's scale), or for a single job (a sound's decoding).
// The parts are taken in order by whichever thread is free, so the first parts come first.
class WorkCrew {
 public:
  // Up to `helpers` workers beside the caller: fewer when the system gives no more, and the
  // caller then does their share.
  explicit WorkCrew(int32_t helpers);
  ~WorkCrew();
  WorkCrew(const WorkCrew&) = delete;
  WorkCrew& operator=(const WorkCrew&) = delete;
  // The threads a job runs on, the caller's included.
  int32_t size() const { return static_cast<int32_t>(workers_.size()) + 1; }
  // Runs job(part, worker) for every part in [0, parts), each once; worker is the index of
  // the thread (0 the caller's) in [0, size()).
  void Run(int32_t parts, const std::function<void(int32_t, int32_t)>& job);

 private:
  void Serve(int32_t worker);
  void Work(int32_t worker);
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int32_t, int32_t)>* job_ = nullptr;
  int32_t parts_ = 0, next_ = 0, busy_ = 0;
  uint64_t round_ = 0;
  bool stop_ = false;
  std::vector<Worker> workers_;
};

// Called by long work between its steps. In the browser it hands the thread back: on a worker
// to the game once the worker's share of the time is spent, on the game's own thread to the
// page once the game has kept it for longer than a frame should take. On the desktops it does
// nothing.
void Cooperate();

// Waits until done() holds, for a result that a worker hands over: in the browser by running
// the workers; on the desktops, where the result comes on its own, it only returns.
void RunWorkersUntil(const std::function<bool()>& done);

// How many threads long work may spread itself over: the machine's cores on the desktops,
// 1 in the browser.
unsigned HelperThreads();

}  // namespace platform
