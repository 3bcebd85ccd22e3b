#include "platform/fatal.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {
void (*g_cleanup)() = nullptr;

void RunCleanup() {
  if (auto cleanup = g_cleanup) {
    g_cleanup = nullptr;
    cleanup();
  }
}
}  // namespace

void SetExitCleanup(void (*cleanup)()) { g_cleanup = cleanup; }

void RuntimeError(std::string_view message) {
  RunCleanup();
  // Unbuffered and unchanged: no line break is added.
  size_t done = 0;
  while (done < message.size()) {
    const ssize_t n = write(STDERR_FILENO, message.data() + done, message.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  std::_Exit(-1);
}

void End() {
  RunCleanup();
  std::exit(0);
}

}  // namespace platform
