// The browser: a failed allocation of the C libraries is theirs to report; the C++ allocations
// are watched all the same (WatchMemory).
#include "platform/system/fatal.h"

namespace platform {

void WatchSystemAllocations() {}

}  // namespace platform
