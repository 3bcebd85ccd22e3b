// The X11 desktop: its errors while a drawing path is tried, and why none could be reached.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>

#include "platform/system/system.h"

namespace platform {
namespace {

// X errors while a drawing path is tried (an OpenGL that the server refuses, say) are counted
// instead of ending the program.
std::atomic<int> g_xErrors{0};
int CountXError(::Display*, XErrorEvent*) {
  g_xErrors.fetch_add(1);
  return 0;
}

}  // namespace

WindowSystemTrap::WindowSystemTrap()
    : previous_(reinterpret_cast<void (*)()>(XSetErrorHandler(&CountXError))) {
  g_xErrors = 0;
}

WindowSystemTrap::~WindowSystemTrap() {
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

bool WindowSystemTrap::Failed(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11)
    XSync(info.info.x11.display, False);
  return g_xErrors.load() != 0;
}

// One was named but did not answer, or none was named at all.
std::string UnreachableDesktop() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* named = std::getenv(variable);
    if (named != nullptr && *named != 0)
      return std::string("the display \"") + named + "\" named by " + variable +
             " could not be reached";
  }
  return "no X11 or Wayland desktop was found";
}

}  // namespace platform
