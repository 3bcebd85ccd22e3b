// The standard streams and the window system in the browser: the page's console stands for
// the standard error stream, and the canvas is the only window.
#include <emscripten.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "platform/system.h"

namespace platform {

// The page gives every program its streams: there is nothing to keep open.
void KeepStandardStreamsOpen() {}

void WriteStandardError(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// The page has one thread, so nobody else can be waiting to end it: this ends the program.
void WaitToBeEnded() { emscripten_force_exit(255); }

// Nothing in the browser prints complaints of its own.
QuietStandardError::QuietStandardError() = default;
QuietStandardError::~QuietStandardError() = default;

// A canvas that cannot be drawn on says so through the call that made it.
WindowSystemTrap::WindowSystemTrap() = default;
WindowSystemTrap::~WindowSystemTrap() = default;
bool WindowSystemTrap::Failed(SDL_Window*) { return false; }

std::string UnreachableDesktop() { return "the page's canvas could not be had"; }

}  // namespace platform
