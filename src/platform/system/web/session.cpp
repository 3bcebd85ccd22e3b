// The process's ends in the browser (session.h): nothing to prepare, and no end of a session
// that the page is told of. A page may be reloaded, closed or lost at any moment, before the
// game's next frame: the game keeps each change as it is made instead.
#include "platform/system/session.h"

namespace platform {

void PrepareProcess() {}

void AskToQuitWhenTheSessionEnds() {}

void WatchForTheSessionsEnd(bool) {}

bool KeepEachChangeAtOnce() { return true; }

}  // namespace platform
