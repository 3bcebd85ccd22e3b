// What the display needs from the window system beyond what SDL does for it: each desktop
// system gives these in a file of its own (display/linux/window_system_x11.cpp on Linux desktops).
// Only the display calls them.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

namespace platform {

// The depth, as the game counts it, of a desktop whose pixels SDL cannot name: a deep-colour
// screen (10 bits a channel in 32-bit pixels) counts as 32. 0 when there is none to be had.
int32_t UnnamedDesktopDepth();

// Chooses the pixels of the windows made from now on until the returned scope ends: where
// SDL cannot write the desktop's own (deep colour), a visual of 8 bits a channel that it can.
// Only for windows whose pixels SDL writes itself (the CPU canvas, SDL's software renderer).
class WindowPixels {
 public:
  WindowPixels();
  ~WindowPixels();
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;

 private:
  bool set_ = false;
  std::string previous_;
};

// Without a window manager nobody takes a new window full screen: it then covers its display
// by itself, and takes the keyboard. Does nothing where a window manager runs.
void CoverDisplay(SDL_Window* window);

}  // namespace platform
