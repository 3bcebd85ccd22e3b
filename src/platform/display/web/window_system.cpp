// The browser's window system: the page's canvas, whose pixels SDL always names and which the
// page itself places; nothing to choose or to cover.
#include "platform/display/window_system.h"

namespace platform {

int32_t UnnamedDesktopDepth() { return 0; }

// Nothing is chosen, so nothing is put back.
WindowPixels::WindowPixels() { set_ = false; }
WindowPixels::~WindowPixels() = default;

void CoverDisplay(SDL_Window*) {}

}  // namespace platform
