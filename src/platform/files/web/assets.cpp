// The asset store in the browser: the music and the sounds are files of the release beside the
// program (assets/...), which the page fetches once the program itself has come
// (krellix-page.js); the first picture does not wait for them. A load that needs one before it
// is there waits for it, the page's thread going on meanwhile.
#include "platform/files/assets.h"

#include <emscripten.h>

#include <string>

#include "platform/system/worker.h"

namespace platform {
namespace {

// 1 when the page has the file's bytes, 0 while it fetches them, -1 when it never will (or
// fetches no such file). Its size through `size`.
// clang-format off
EM_JS(int, krellix_fetched_state, (const char* path, int* size), {
  const fetched = Module.krellixFetched;
  const state = fetched ? fetched.state(UTF8ToString(path)) : -1;
  if (state > 0) HEAP32[size >> 2] = fetched.bytes(UTF8ToString(path)).length;
  return state;
});

EM_JS(void, krellix_fetched_copy, (const char* path, uint8_t* into), {
  HEAPU8.set(Module.krellixFetched.bytes(UTF8ToString(path)), into);
});
// clang-format on

}  // namespace

bool FetchedApart(std::string_view stored) {
  int size = 0;
  return krellix_fetched_state(std::string(stored).c_str(), &size) >= 0;
}

std::optional<std::vector<uint8_t>> AwaitFetched(std::string_view stored) {
  const std::string path(stored);
  int size = 0;
  for (;;) {
    const int state = krellix_fetched_state(path.c_str(), &size);
    if (state < 0) return std::nullopt;
    if (state > 0) break;
    Cooperate();
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0) krellix_fetched_copy(path.c_str(), bytes.data());
  return bytes;
}

}  // namespace platform
