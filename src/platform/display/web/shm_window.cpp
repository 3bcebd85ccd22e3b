// No shared-memory images of our own here: the CPU canvas is shown through SDL's window surface.
#include "platform/display/shm_window.h"

namespace platform {

std::unique_ptr<ShmWindow> ShmWindow::Open(SDL_Window*, int32_t, int32_t, std::string& refused) {
  refused = "not on an X server";
  return nullptr;
}

}  // namespace platform
