// The window system's part of the display on Windows, where SDL does it all: every desktop
// has pixels SDL can name, and the system's own window manager always takes a full-screen
// window full screen.
#include "platform/display/window_system.h"

namespace platform {

int32_t UnnamedDesktopDepth() { return 0; }

WindowPixels::WindowPixels() = default;
WindowPixels::~WindowPixels() = default;

void CoverDisplay(SDL_Window*) {}

}  // namespace platform
