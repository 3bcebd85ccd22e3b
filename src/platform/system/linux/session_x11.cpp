// A lost X11 desktop (session.h): the server gone (a logout, a crashed session) or its
// connection broken. Xlib would print a line and end the program with status 1; the game's
// save runs instead, and the program ends as after a quit.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/system/session.h"

namespace platform {
namespace {

// Xlib's handler takes no context of its own, so the save it runs lies here.
bool g_watching = false;
std::function<void()> g_saveOnLoss;
XIOErrorHandler g_xlibOwn = nullptr;

int DesktopLost(::Display* display) {
  // Before start-up has read the files, Xlib ends the program its own way.
  if (!g_watching) return g_xlibOwn != nullptr ? g_xlibOwn(display) : 0;
  // Taken out first: a loss met again inside the save must not save twice.
  std::function<void()> save = std::move(g_saveOnLoss);
  g_saveOnLoss = nullptr;
  if (save) save();
  std::fflush(nullptr);
  // Nothing more may touch the broken connection, as an orderly exit's clean-up would.
  _exit(0);
}

}  // namespace

void OnDesktopLost(std::function<void()> save) {
  g_watching = true;
  g_saveOnLoss = std::move(save);
  XIOErrorHandler before = XSetIOErrorHandler(&DesktopLost);
  if (before != &DesktopLost) g_xlibOwn = before;
}

}  // namespace platform
