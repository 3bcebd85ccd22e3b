// A lost X11 desktop (session.h): the server gone (a logout, a crashed session) or its
// connection broken. Xlib would print a line and end the program with status 1; once start-up
// has read the files, the session's end runs the game's save instead, and the program ends as after
// a quit.
#include <X11/Xlib.h>

#include "platform/system/session.h"

namespace platform {
namespace {

// Xlib's own handler, for a loss before start-up has read the files. From then on a loss ends
// with status 0, after the game's own save too.
bool g_watching = false;
XIOErrorHandler g_xlibOwn = nullptr;

int DesktopLost(::Display* display) {
  if (!g_watching) return g_xlibOwn != nullptr ? g_xlibOwn(display) : 0;
  EndTheSession();
}

}  // namespace

void WatchForTheSessionsEnd(bool on) {
  if (!on || g_watching) return;
  g_watching = true;
  XIOErrorHandler before = XSetIOErrorHandler(&DesktopLost);
  if (before != &DesktopLost) g_xlibOwn = before;
}

}  // namespace platform
