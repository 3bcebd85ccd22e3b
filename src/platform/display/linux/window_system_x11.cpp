// The X11 side of the window system: deep-colour screens, and screens without a window
// manager.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/display/window_system.h"

namespace platform {
namespace {

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// A connection of our own for the questions asked before SDL has a window to share.
struct Connection {
  ::Display* display = XOpenDisplay(nullptr);
  Connection() = default;
  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
};

// Bits per pixel of the images of a given depth on this server; 0 when it has none.
int32_t BitsPerPixel(::Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int32_t bits = 0;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  if (formats != nullptr) XFree(formats);
  return bits;
}

bool SdlNamesTheDesktop() {
  SDL_DisplayMode mode;
  return SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.format != SDL_PIXELFORMAT_UNKNOWN;
}

// A true-colour visual of 8 bits a channel, the one of depth 24 before one of 32; 0 when none.
VisualID EightBitVisual(::Display* display) {
  XVisualInfo wanted{};
  wanted.screen = DefaultScreen(display);
  wanted.c_class = TrueColor;
  int count = 0;
  XVisualInfo* visuals =
      XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &wanted, &count);
  VisualID best = 0;
  int bestDepth = 0;
  for (int i = 0; i < count; ++i) {
    const XVisualInfo& v = visuals[i];
    const bool rgb = v.red_mask == 0xFF0000 && v.green_mask == 0xFF00 && v.blue_mask == 0xFF;
    const bool bgr = v.red_mask == 0xFF && v.green_mask == 0xFF00 && v.blue_mask == 0xFF0000;
    if (!(rgb || bgr) || (v.depth != 24 && v.depth != 32)) continue;
    if (best == 0 || (v.depth == 24 && bestDepth != 24)) {
      best = v.visualid;
      bestDepth = v.depth;
    }
  }
  if (visuals != nullptr) XFree(visuals);
  return best;
}

// Errors from the questions below (a window manager's check window that is gone) are taken as
// answers, not as faults of the window.
int g_errors = 0;
int CountError(::Display*, XErrorEvent*) {
  ++g_errors;
  return 0;
}

Window WindowProperty(::Display* display, Window window, Atom name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window value = None;
  if (XGetWindowProperty(display, window, name, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    value = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  if (data != nullptr) XFree(data);
  return value;
}

// A window manager of today names its check window on the root, and the window names itself.
bool WindowManagerRuns(::Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window named = WindowProperty(display, DefaultRootWindow(display), check);
  return named != None && WindowProperty(display, named, check) == named;
}

}  // namespace

int32_t UnnamedDesktopDepth() {
  if (!OnX11()) return 0;
  Connection x;
  if (x.display == nullptr) return 0;
  const int depth = DefaultDepth(x.display, DefaultScreen(x.display));
  return depth > 8 ? BitsPerPixel(x.display, depth) : 0;
}

WindowPixels::WindowPixels() {
  if (!OnX11() || SdlNamesTheDesktop()) return;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
  if (asked != nullptr && *asked != 0) return;  // the player's own choice stands
  Connection x;
  if (x.display == nullptr) return;
  const VisualID visual = EightBitVisual(x.display);
  if (visual == 0) return;
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(visual));
  SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
  set_ = true;
}

WindowPixels::~WindowPixels() {
  if (set_) SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
}

void CoverDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  ::Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
  XSync(display, False);
  g_errors = 0;
  const XErrorHandler previous = XSetErrorHandler(&CountError);
  if (!WindowManagerRuns(display)) {
    XMoveResizeWindow(display, xwindow, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, xwindow);
    XSync(display, False);
    // The window is mapped by now; the keyboard would otherwise follow the pointer.
    XSetInputFocus(display, xwindow, RevertToPointerRoot, CurrentTime);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
}

}  // namespace platform
