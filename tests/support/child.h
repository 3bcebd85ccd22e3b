// A piece of a test run in a forked child, so that what it changes (its user, its limits) or
// how it ends (a hang, an abort) stays with the child. As root the child can take another
// user's ids; an alarm ends a child that hangs.
#pragma once
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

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
// what `body` returns; 125 when the ids could not be taken, 124 when `body` threw.
inline ChildEnd InChild(uid_t uid, const std::function<int()>& body, unsigned seconds = 60) {
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    alarm(seconds);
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
  if (waitpid(pid, &status, 0) != pid) return {};
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status), 0};
  return {false, -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}
