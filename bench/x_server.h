// What the whole-process figures share: a virtual X server at a chosen size and depth with a
// window manager whose theme is all black, the programs started on it and stopped by their
// PID, their CPU time and memory, and the peer game's own full-screen setting.
#pragma once
#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline constexpr const char* kPeer = "/usr/games/starfighter";

void SleepMs(int ms);
std::string Slurp(const std::string& path);
std::string TempFolder(const char* what);
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& folder, const std::string& log);
void Stop(pid_t pid);

// Xvfb with openbox, and a connection of our own to watch the screen.
class XServer {
 public:
  XServer(int32_t width, int32_t height, int32_t depth);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  pid_t pid() const { return xvfb_; }
  ::Display* display() const { return display_; }

  // Runs an X tool to its end; its output.
  std::string Tool(const std::vector<std::string>& argv) const;
  // Anything but black on a grid of rows across the screen.
  bool ShowsSomething() const;

 private:
  int32_t width_, height_;
  std::string folder_, name_;
  pid_t xvfb_ = -1, wm_ = -1;
  ::Display* display_ = nullptr;
};

// CPU time of a process and all its threads, in seconds.
double ProcessCpu(pid_t pid);
double PeakMb(pid_t pid);
// Percent of one core over `seconds`.
double CpuPercent(pid_t pid, double seconds);
// The first visible window of a process, as xdotool names it; empty when none comes.
std::string WindowOf(const XServer& x, pid_t pid);
// The peer's own full-screen setting, made once in a home of its own: its key for full screen
// pressed in a first run, which it keeps for the next. True when its window then covered the
// screen.
bool MakePeerFullScreen(const XServer& x, const std::string& binary, const std::string& home);

}  // namespace bench
