// Allocation failures where the C library's allocation functions cannot be taken over: the C++
// allocations are watched.
#include <new>

#include "platform/fatal.h"

namespace platform {

void WatchMemory() {
  std::set_new_handler([] { OutOfMemory(); });
}

}  // namespace platform
