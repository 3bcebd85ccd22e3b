// Windows: the C library's allocation functions are not taken over here; the C++ allocations
// are watched all the same (WatchMemory).
#include "platform/system/fatal.h"

namespace platform {

void WatchSystemAllocations() {}

}  // namespace platform
