// No shared-memory images of our own here: the CPU canvas is shown through SDL's window surface,
// whose Windows driver copies to the window only the rectangles it is given (a BitBlt each, from
// the surface's own DIB section), so that the changed tiles alone are scaled and sent there too.
#include "platform/display/shm_window.h"

namespace platform {

std::unique_ptr<ShmWindow> ShmWindow::Open(SDL_Window*, int32_t, int32_t, std::string& refused) {
  refused = "not on an X server";
  return nullptr;
}

}  // namespace platform
