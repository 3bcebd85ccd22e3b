#include "platform/system/fatal.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/system/system.h"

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
  WriteStandardError(message);  // unchanged: no line break is added
  std::_Exit(-1);
}

void OutOfMemory() {
  // The first thread to get here speaks; any other that fails meanwhile waits to be ended.
  static std::atomic_flag said = ATOMIC_FLAG_INIT;
  if (!said.test_and_set()) {
    WriteStandardError(kOutOfMemory);
    std::_Exit(-1);
  }
  WaitToBeEnded();
}

void WatchOperatorNew() {
  std::set_new_handler([] { OutOfMemory(); });
}

void End() {
  RunCleanup();
  std::exit(0);
}

}  // namespace platform
