// A piece of a test run in a forked child, so that what it changes (its user, its limits) or
// how it ends (a hang, an abort) stays with the child. As root the child can take another
// user's ids. A child that hangs is ended once it has used no processor time for a while:
// a busy machine only slows a child that works, it never makes it look hung.
#pragma once
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/used_ticks.h"

constexpr uid_t kNobody = 65534;

struct ChildEnd {
  bool exited = false;
  int code = -1;   // exit status, when it exited
  int signal = 0;  // the signal that ended it otherwise
  bool ok() const { return exited && code == 0; }
  std::string what() const {
    return exited ? "exit status " + std::to_string(code) : "signal " + std::to_string(signal);
  }
};

// Runs `body` in a child as `uid` (ours when it is the same), the child's exit status being
// what `body` returns; 125 when the ids could not be taken, 124 when `body` threw. A child
// that has used no processor time for `idleSeconds` is taken to hang and is killed.
inline ChildEnd InChild(uid_t uid, const std::function<int()>& body, unsigned idleSeconds = 60) {
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
                             setresuid(uid, uid, uid) != 0))
      _exit(125);
    // Whatever happens, the child never goes back to run the rest of the tests.
    try {
      _exit(body());
    } catch (...) {
      _exit(124);
    }
  }
  int status = 0;
  ProgressWatch watch(pid, idleSeconds);
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0) return {};
    if (watch.Stalled()) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status), 0};
  return {false, -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}
