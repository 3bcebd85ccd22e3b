#include "platform/fatal.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace platform {
namespace {
void (*g_cleanup)() = nullptr;

void RunCleanup() {
  if (auto cleanup = g_cleanup) {
    g_cleanup = nullptr;
    cleanup();
  }
}

// Unbuffered and unchanged: no line break is added. Allocates nothing.
void WriteError(std::string_view message) {
  size_t done = 0;
  while (done < message.size()) {
    const ssize_t n = write(STDERR_FILENO, message.data() + done, message.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}
}  // namespace

void SetExitCleanup(void (*cleanup)()) { g_cleanup = cleanup; }

void RuntimeError(std::string_view message) {
  RunCleanup();
  WriteError(message);
  std::_Exit(-1);
}

void OutOfMemory() {
  // The first thread to get here speaks; any other that fails meanwhile waits to be ended.
  static std::atomic_flag said = ATOMIC_FLAG_INIT;
  if (!said.test_and_set()) {
    WriteError(kOutOfMemory);
    std::_Exit(-1);
  }
  for (;;) pause();
}

void WatchOperatorNew() {
  std::set_new_handler([] { OutOfMemory(); });
}

void End() {
  RunCleanup();
  std::exit(0);
}

}  // namespace platform
