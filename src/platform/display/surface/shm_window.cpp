// Windows and the browser have no shared-memory images of our own: the CPU canvas is shown
// through SDL's window surface, and only its changed tiles are scaled and sent there too. SDL's
// Windows driver copies to the window only the rectangles it is given (a BitBlt each, from the
// surface's own DIB section); in the browser the surface is the page's canvas.
#include "platform/display/shm_window.h"

namespace platform {

std::unique_ptr<ShmWindow> ShmWindow::Open(SDL_Window*, int32_t, int32_t, std::string& refused) {
  refused = "not on an X server";
  return nullptr;
}

}  // namespace platform
