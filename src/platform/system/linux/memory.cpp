// Allocation failures on Linux: the C allocation functions are the program's own, wrapping the C
// library's, so that a failure inside any library (the Ogg decoder's, the display's, pixman's)
// ends in OutOfMemory like a failed C++ allocation does, instead of a null pointer that the
// library may not check. The wrappers are linked only into a program that calls WatchMemory;
// under the sanitizers, whose own allocator stands in for these functions, only the C++ side is
// watched.
#include <cerrno>
#include <cstddef>

#include "platform/system/fatal.h"

#if defined(__SANITIZE_ADDRESS__)
#define KRELLIX_OWN_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KRELLIX_OWN_MALLOC 0
#endif
#endif
#ifndef KRELLIX_OWN_MALLOC
#define KRELLIX_OWN_MALLOC 1
#endif

#if KRELLIX_OWN_MALLOC
extern "C" {
void* __libc_malloc(size_t size) noexcept;
void* __libc_calloc(size_t count, size_t size) noexcept;
void* __libc_realloc(void* p, size_t size) noexcept;
void* __libc_memalign(size_t alignment, size_t size) noexcept;

// A request that no memory could meet (a size that wraps) is the caller's error, reported as the
// C library does; every other null is memory running out.
void* malloc(size_t size) noexcept {
  void* p = __libc_malloc(size);
  if (p == nullptr && size != 0) platform::OutOfMemory();
  return p;
}

void* calloc(size_t count, size_t size) noexcept {
  size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  void* p = __libc_calloc(count, size);
  if (p == nullptr && bytes != 0) platform::OutOfMemory();
  return p;
}

void* realloc(void* old, size_t size) noexcept {
  void* p = __libc_realloc(old, size);
  if (p == nullptr && size != 0) platform::OutOfMemory();
  return p;
}

void* memalign(size_t alignment, size_t size) noexcept {
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr && size != 0 && errno == ENOMEM) platform::OutOfMemory();
  return p;
}

void* aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (p == nullptr && size != 0) return ENOMEM;
  *out = p;
  return 0;
}
}
#endif

namespace platform {

// Nothing to set up: calling it links the functions above into the program.
void WatchSystemAllocations() {}

}  // namespace platform
