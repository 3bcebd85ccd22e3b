// The process's ends on Linux: signals, limits and the message bus (session.h).
#include "platform/system/session.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

// SDL turns SIGTERM into a quit request; a hang-up and SIGQUIT are passed on to that same
// handler.
void AsSigterm(int) { raise(SIGTERM); }

// Whether the session has a message bus that the library finds by itself: the one named in
// the environment, or the user's bus at its usual place.
bool SessionHasABus() {
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named != nullptr && *named != 0) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  return runtime != nullptr && *runtime == '/' &&
         stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

void PrepareProcess() {
  signal(SIGXFSZ, SIG_IGN);
  // With no bus in the session, the D-Bus library would start one by running "dbus-launch"
  // from the PATH (its autolaunch). The game needs no bus of its own making: the address
  // "disabled:" names none, so the library stops there. A session bus that exists is used.
  if (!SessionHasABus()) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

void AskToQuitWhenTheSessionEnds() {
  for (const int sig : {SIGHUP, SIGQUIT}) {
    struct sigaction now {};
    // Left alone where whoever started the game chose to ignore it (nohup).
    if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction quit {};
    quit.sa_handler = &AsSigterm;
    sigemptyset(&quit.sa_mask);
    sigaction(sig, &quit, nullptr);
  }
}

bool KeepEachChangeAtOnce() { return false; }

}  // namespace platform
