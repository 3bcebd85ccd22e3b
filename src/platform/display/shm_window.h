// The CPU canvas shown in an X window through two shared-memory images of our own, on a
// connection of our own: the X server copies one image to the window while the next frame is
// scaled into the other, and tells on that connection when it is done (a completion event),
// so a frame is never held back waiting for the server's copy. The images hold the letterbox
// only; the server fills the bars beside it. Only the tiles that changed are scaled
// (scaled_output.h), and sent in one put clipped to them. Used by the display, where the X server
// offers shared memory and the window's pixels have a layout pixman knows
// (display/linux/shm_window_x11.cpp); Windows and the browser have none
// (display/surface/shm_window.cpp).
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/display/scaled_output.h"

namespace platform {

class CpuCanvas;

class ShmWindow {
 public:
  // Null where the window is not on an X server that shares memory with us, or its pixels
  // are in a layout pixman does not know; `refused` then says which.
  static std::unique_ptr<ShmWindow> Open(SDL_Window* window, int32_t canvasWidth,
                                         int32_t canvasHeight, std::string& refused);
  virtual ~ShmWindow() = default;
  // Scales what changed of the canvas into the free image; false when the images could not be
  // had (the caller shows the frame another way). Done before a frame's wait, so that at its
  // deadline only the sending is left.
  virtual bool Prepare(CpuCanvas& canvas, const TileChanges& changes) = 0;
  // Sends the image prepared last to the server.
  virtual void Send() = 0;
  bool Show(CpuCanvas& canvas, const TileChanges& changes) {
    if (!Prepare(canvas, changes)) return false;
    Send();
    return true;
  }
  // Shows the canvas whole again, at the window's size as it is now: for a window that lost
  // its pixels or changed its size while the game waits between frames (the intro does).
  virtual void Repaint(CpuCanvas& canvas) = 0;
};

}  // namespace platform
