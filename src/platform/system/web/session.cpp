// The process's ends in the browser (session.h): nothing to prepare, and the system's own end
// of a session reaches the game as a quit request.
#include "platform/system/session.h"

namespace platform {

void PrepareProcess() {}

void SaveWhenTheSessionEnds(std::function<void()>) {}

}  // namespace platform
