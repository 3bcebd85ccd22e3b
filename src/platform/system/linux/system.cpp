// The standard streams and the GPU's presence on a POSIX system.
#include "platform/system/system.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/display/sdl_internals.h"
#include "platform/platform.h"

namespace platform {
namespace {
// The kernel may end a thread's sleep this much after it was due, to wake several at once:
// 50 us by default, a few here, so a frame's wait can sleep right to its deadline.
constexpr unsigned long kTimerSlackNs = 2000;
}  // namespace

void SleepPreciselyFor(int64_t us) {
  if (us <= 0) return;
  // The slack belongs to the thread; set at each sleep, it holds for whichever thread waits.
  prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  const int64_t ns = int64_t{at.tv_nsec} + (us % 1000000) * 1000;
  at.tv_sec += static_cast<time_t>(us / 1000000 + ns / 1000000000);
  at.tv_nsec = static_cast<long>(ns % 1000000000);
  // To an absolute time, so a signal that cuts the sleep short costs nothing to resume.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

int64_t SleepLatenessUs() { return 0; }

void KeepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free descriptor is this one, as the lower ones are open by now.
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

void WriteStandardError(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void WaitToBeEnded() {
  for (;;) pause();
}

QuietStandardError::QuietStandardError() {
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && devnull >= 0) dup2(devnull, STDERR_FILENO);
  if (devnull >= 0) close(devnull);
}

QuietStandardError::~QuietStandardError() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(static_cast<int>(saved_), STDERR_FILENO);
    close(static_cast<int>(saved_));
  }
}

// A GPU shows itself as a device node; without one, OpenGL can only be a software rasteriser.
bool HasGpuDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return access("/dev/nvidia0", F_OK) == 0;
}

}  // namespace platform
