// How the program meets the ends that come from outside it: a terminal closed, a desktop that
// goes away, a logoff or a shutdown, a file-size limit, a library that would start programs of
// its own. What ends a session and what it keeps is written once (session.cpp); each system
// says only how its end reaches the program (linux/session.cpp and linux/session_x11.cpp,
// windows/session.cpp, web/session.cpp).
#pragma once
#include <functional>

namespace platform {

// First thing in main, before any library starts: a write past the file-size limit fails
// (and the save keeps the old file) instead of ending the program, and no library starts a
// message bus of its own where the session has none.
void PrepareProcess();

// Once start-up has read the saved files, and from then on, the session's end saves as a quit
// does: where the system asks first (a terminal's hang-up, SIGQUIT), the game is asked to quit
// as by SIGTERM, from SDL's start on; where it gives no time for that (a lost desktop, a
// logoff or a shutdown), `save` runs at once and the program ends with status 0. Called again
// with another save as start-up goes on, and with none once the game has saved at its own
// shutdown.
void SaveWhenTheSessionEnds(std::function<void()> save);

// Whether no quit ever comes, so that the game keeps each change the moment it is made: a page
// may be reloaded, closed or lost with nothing said to it (the browser).
bool KeepEachChangeAtOnce();

// The systems' parts of that. Once SDL has started: the ends that ask first become quit
// requests.
void AskToQuitWhenTheSessionEnds();
// Whether there is a save to run at the session's end.
bool SavesAtTheSessionsEnd();
// The end that gives no time: runs the save, once, and ends the program with status 0.
[[noreturn]] void EndTheSession();
// Where the system's end of a session is watched for, from the first save given until none is
// (X11: session_x11.cpp; Windows: its logoff messages).
void WatchForTheSessionsEnd(bool on);

}  // namespace platform
