#include "x_server.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "bench.h"
#include "support/spawn.h"

extern char** environ;

namespace bench {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TempFolder(const char* what) {
  std::string pattern = (std::filesystem::temp_directory_path() / what).string() + "-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& folder, const std::string& log) {
  return support::Spawn(argv, env, folder, log, log);
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 40; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    SleepMs(50);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

namespace {

// A window manager draws a window's frame and title bar, and shows them before the program
// has drawn anything. With every colour of its theme black (and no borders), the first pixel
// that is not black is the program's own. The theme and a settings file naming it go into
// `home`; the settings file's path is returned.
std::string AllBlackWindowManager(const std::string& home) {
  const std::string theme = home + "/.themes/all-black/openbox-3";
  std::filesystem::create_directories(theme);
  std::ofstream(theme + "/themerc") << "*bg: flat solid\n"
                                       "*color: #000000\n"
                                       "*colorTo: #000000\n"
                                       "*splitTo: #000000\n"
                                       "border.width: 0\n"
                                       "window.handle.width: 0\n";
  const std::string settings = home + "/rc.xml";
  std::ofstream(settings) << "<?xml version=\"1.0\"?>\n"
                             "<openbox_config>\n"
                             "  <theme><name>all-black</name></theme>\n"
                             "</openbox_config>\n";
  return settings;
}

}  // namespace

// Xvfb with openbox, and a connection of our own to watch the screen.
XServer::XServer(int32_t width, int32_t height, int32_t depth) : width_(width), height_(height) {
  folder_ = TempFolder("krellix-bench-x");
  int fds[2];
  if (folder_.empty() || pipe(fds) != 0) return;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                 std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
                 "-br", "-nolisten", "tcp", "-noreset"},
                {}, "", folder_ + "/xvfb.log");
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  for (int i = 0; i < 100 && number.find('\n') == std::string::npos; ++i) {
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, size_t(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return;
  name_ = ":" + number.substr(0, number.find('\n'));
  wm_ = Spawn({"openbox", "--sm-disable", "--config-file", AllBlackWindowManager(folder_)},
              {{"DISPLAY", name_}, {"HOME", folder_}}, "", folder_ + "/wm.log");
  for (int i = 0; i < 100 && !Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"})
                                  .starts_with("_NET_SUPPORTING_WM_CHECK(WINDOW)");
       ++i)
    SleepMs(100);
  display_ = XOpenDisplay(name_.c_str());
}

XServer::~XServer() {
  if (display_ != nullptr) XCloseDisplay(display_);
  Stop(wm_);
  Stop(xvfb_);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::string XServer::Tool(const std::vector<std::string>& argv) const {
  const std::string out = folder_ + "/tool.out";
  std::filesystem::remove(out);
  const pid_t pid = Spawn(argv, {{"DISPLAY", name_}}, "", out);
  waitpid(pid, nullptr, 0);
  return Slurp(out);
}

bool XServer::ShowsSomething() const {
  const Window root = DefaultRootWindow(display_);
  for (int y = 60; y < height_; y += 120) {
    XImage* row = XGetImage(display_, root, 0, y, unsigned(width_), 1, AllPlanes, ZPixmap);
    if (row == nullptr) continue;
    bool lit = false;
    for (int x = 0; x < width_ && !lit; x += 2) lit = (XGetPixel(row, x, 0) & 0xFFFFFF) != 0;
    XDestroyImage(row);
    if (lit) return true;
  }
  return false;
}

// CPU time of a process and all its threads, in seconds.
double ProcessCpu(pid_t pid) {
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  unsigned long long utime = 0, stime = 0;
  // Fields after the name: state is the 3rd, utime the 14th, stime the 15th.
  if (std::sscanf(stat.c_str() + end + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                  &utime, &stime) != 2)
    return 0;
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double PeakMb(pid_t pid) {
  const std::string status = Slurp("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::atof(status.c_str() + at + 6) / 1024.0;
}

// Percent of one core over `seconds`.
double CpuPercent(pid_t pid, double seconds) {
  const double before = ProcessCpu(pid);
  const int64_t start = MonotonicNs();
  SleepMs(int(seconds * 1000));
  return 100.0 * (ProcessCpu(pid) - before) / (double(MonotonicNs() - start) / 1e9);
}

std::string WindowOf(const XServer& x, pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    const std::string ids =
        x.Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
    if (!ids.empty()) return ids.substr(0, ids.find('\n'));
    SleepMs(50);
  }
  return "";
}

// The peer's own full-screen setting, made once in a home of its own: its key for full screen
// pressed in a first run, which it keeps for the next.
bool MakePeerFullScreen(const XServer& x, const std::string& binary, const std::string& home) {
  const pid_t pid =
      Spawn({binary}, {{"DISPLAY", x.name()}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", home}}, home,
            home + "/setup.log");
  const std::string window = WindowOf(x, pid);
  const std::string size = std::to_string(x.width()) + "x" + std::to_string(x.height());
  auto covers = [&] {
    const std::string ids =
        x.Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
    for (size_t at = 0; at < ids.size();) {
      const size_t end = ids.find('\n', at);
      const std::string id = ids.substr(at, end - at);
      if (x.Tool({"xdotool", "getwindowgeometry", id}).find(size) != std::string::npos) return true;
      at = end == std::string::npos ? ids.size() : end + 1;
    }
    return false;
  };
  bool full = false;
  // On a busy machine the key can come before the peer reads keys: it is pressed again when
  // nothing has changed after a few seconds.
  for (int press = 0; press < 2 && !window.empty() && !full; ++press) {
    x.Tool({"xdotool", "windowactivate", "--sync", window});
    SleepMs(500);
    x.Tool({"xdotool", "key", "F11"});
    for (int i = 0; i < 10 && !full; ++i) {
      SleepMs(500);
      full = covers();
    }
  }
  Stop(pid);
  return full;
}

}  // namespace bench
