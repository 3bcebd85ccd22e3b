// What ends a session and what it keeps, the same on every system (session.h).
#include "platform/system/session.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

// The systems' ends reach the program through handlers that take no context of their own
// (a signal, Xlib's error handler, a window hook), so the save they run lies here.
std::function<void()> g_saveAtTheEnd;

}  // namespace

void SaveWhenTheSessionEnds(std::function<void()> save) {
  g_saveAtTheEnd = std::move(save);
  WatchForTheSessionsEnd(g_saveAtTheEnd != nullptr);
}

bool SavesAtTheSessionsEnd() { return g_saveAtTheEnd != nullptr; }

void EndTheSession() {
  // Taken out first: an end met again inside the save must not save twice.
  std::function<void()> save = std::move(g_saveAtTheEnd);
  g_saveAtTheEnd = nullptr;
  if (save) save();
  std::fflush(nullptr);
  // Nothing more may touch what the system is taking away (a broken connection, a window
  // being destroyed), as an orderly exit's clean-up would.
  std::_Exit(0);
}

}  // namespace platform
