// How the program meets the ends that come from outside it: a terminal closed, a desktop that
// goes away, a file-size limit, a library that would start programs of its own. What each
// system does lives in a file of its own (system/linux/session.cpp and system/linux/session_x11.cpp
// on Linux, system/windows/session.cpp, system/web/session.cpp).
#pragma once
#include <functional>

namespace platform {

// First thing in main, before any library starts: a write past the file-size limit fails
// (and the save keeps the old file) instead of ending the program, and no library starts a
// message bus of its own where the session has none.
void PrepareProcess();

// Once start-up has read the saved files, and from then on:
// - the terminal's hang-up (SIGHUP) asks the game to quit, as SIGTERM does;
// - when the desktop's connection is lost, `save` runs and the program ends with status 0.
// Called again with none once the game has saved at its own shutdown.
void SaveWhenTheSessionEnds(std::function<void()> save);

// The desktop's part of that, where the platform has one of its own to watch (X11:
// system/linux/session_x11.cpp); called by SaveWhenTheSessionEnds.
void OnDesktopLost(std::function<void()> save);

}  // namespace platform
