// Work done beside the game's thread: decoding and converting the sounds at start-up (audio.cpp).
// On the desktops a worker is a thread of its own (system/desktop/worker.cpp). In the browser,
// whose page gives the program one thread, it is a fiber that runs in the time the game leaves free
// between its frames (system/web/worker.cpp); long work lets the game go on by calling Cooperate()
// between its steps.
#pragma once
#include <functional>
#include <memory>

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
