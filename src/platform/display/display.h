// The display: a desktop-fullscreen window on which the game's 1024 x 768 canvas is scaled
// to fit, aspect kept, with black bars, without changing the monitor's mode. Called by
// start-up (mode list, opening, hiding the mouse) and by the draw service (presenting).
// The mode list is what can be shown without a mode switch: the canvas size at each display's
// desktop depth and rate, so the game's depth search and refresh-rate choice run on real data.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/report.h"

namespace platform {

class Clock;

struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  int32_t hertz = 0;
};

// Where the mode list comes from, read once when first asked: the desktops (DesktopModes), or
// a list given beforehand for the tests (GivenModes, display_scripted.h).
class ModeList {
 public:
  virtual ~ModeList() = default;
  virtual std::vector<DisplayMode> Read() = 0;
};
std::unique_ptr<ModeList> DesktopModes();

struct DisplayInternals;  // SDL window and renderer, for the draw service

class Display {
 public:
  Display(Clock& clock, std::unique_ptr<ModeList> modes);
  ~Display();  // gives the display back
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  int32_t CountGraphicsModes();
  bool GetGraphicsMode(int32_t index, int32_t& width, int32_t& height, int32_t& depth,
                       int32_t& hertz);
  // hertz 0 means any rate.
  bool GraphicsModeExists(int32_t width, int32_t height, int32_t depth, int32_t hertz);

  // Opens the window and the renderer; false (with LastError()) when no display can be had.
  // hertz: the rate to keep where the display states none; 0 means its own, 60 when unknown.
  // `depth` and `flags` are kept but unused: the window takes the desktop's depth, and there
  // are no options.
  bool Graphics(int32_t width, int32_t height, int32_t depth, int32_t hertz, int32_t flags);
  bool IsOpen() const;
  // The window's title, shown in the task bar; set by the application title.
  void SetTitle(const std::string& title);
  const std::string& LastError() const { return lastError_; }
  void HideMouse();

  // Shows the finished canvas. sync -1: paced (by vertical sync wherever the display states
  // its rate, else by a precise timer at the chosen rate, never faster); sync 0: at once,
  // without waiting for the display's refresh. While the window is hidden or minimised the
  // frames are neither drawn nor shown, only paced by the timer.
  void Flip(int32_t sync);
  // Told after every frame shown (benchmarks and tests count and time frames with it).
  void SetFlipObserver(std::function<void()> observer) { flipObserver_ = std::move(observer); }
  int32_t PacedHertz() const { return pacedHertz_; }
  bool UsesVsync() const;

  DisplayInternals* internals() { return internals_; }

 private:
  void CloseWindow();
  Clock& clock_;
  DisplayInternals* internals_ = nullptr;
  std::unique_ptr<ModeList> modeList_;
  std::string lastError_;
  std::string title_ = "Krellix";  // until the application title is set
  int32_t pacedHertz_ = 60;
  std::function<void()> flipObserver_;
  Report report_;  // what a test watching from outside is told (report.h)
};

}  // namespace platform
