// Whole-process figures on a real X server (Xvfb at 1920 x 1080 with openbox, as the
// player's-eye tests start them): the game's CPU on the title and in play, its peak resident
// memory, the time from exec to its first non-black frame, and its CPU while minimised. When
// the peer game Starfighter is installed (Debian's starfighter; scripts/deps.sh bench), the
// same figures for it, full screen by its own setting, in the same run: the programs take
// turns, three rounds, medians. Starfighter is only run and watched from outside.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "support/spawn.h"

extern char** environ;

namespace bench {
namespace {

constexpr const char* kPeer = "/usr/games/starfighter";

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

// Xvfb with openbox, and a connection of our own to watch the screen.
class XServer {
 public:
  XServer() {
    folder_ = TempFolder("krellix-bench-x");
    int fds[2];
    if (folder_.empty() || pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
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
  ~XServer() {
    if (display_ != nullptr) XCloseDisplay(display_);
    Stop(wm_);
    Stop(xvfb_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }

  // Runs an X tool to its end; its output.
  std::string Tool(const std::vector<std::string>& argv) const {
    const std::string out = folder_ + "/tool.out";
    std::filesystem::remove(out);
    const pid_t pid = Spawn(argv, {{"DISPLAY", name_}}, "", out);
    waitpid(pid, nullptr, 0);
    return Slurp(out);
  }

  // Anything but black on a grid of rows across the screen.
  bool ShowsSomething() const {
    const Window root = DefaultRootWindow(display_);
    for (int y = 60; y < 1080; y += 120) {
      XImage* row = XGetImage(display_, root, 0, y, 1920, 1, AllPlanes, ZPixmap);
      if (row == nullptr) continue;
      bool lit = false;
      for (int x = 0; x < 1920 && !lit; x += 2) lit = (XGetPixel(row, x, 0) & 0xFFFFFF) != 0;
      XDestroyImage(row);
      if (lit) return true;
    }
    return false;
  }

 private:
  std::string folder_, name_;
  pid_t xvfb_ = -1, wm_ = -1;
  ::Display* display_ = nullptr;
};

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

struct Program {
  std::string name;
  std::string binary;
  std::string home;  // its own settings live here
  bool isGame;       // Krellix: its intro is skipped, and a game is started
};

struct Sample {
  double firstFrameMs = 0, titleCpu = 0, playCpu = 0, minimisedCpu = 0, peakMb = 0;
};

std::string WindowOf(const XServer& x, pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    const std::string ids =
        x.Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
    if (!ids.empty()) return ids.substr(0, ids.find('\n'));
    SleepMs(50);
  }
  return "";
}

std::optional<Sample> Measure(const XServer& x, const Program& p, double seconds) {
  const std::string folder = TempFolder("krellix-bench-run");
  std::string binary = p.binary;
  if (p.isGame) {  // the game keeps its files beside itself
    binary = folder + "/krellix";
    std::filesystem::copy_file(p.binary, binary);
  }
  Sample s;
  const int64_t start = MonotonicNs();
  const pid_t pid =
      Spawn({binary}, {{"DISPLAY", x.name()}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", p.home}},
            folder, folder + "/log");
  bool lit = false;
  while (!lit && MonotonicNs() - start < int64_t(10e9)) {
    lit = x.ShowsSomething();
    if (!lit) usleep(500);
  }
  s.firstFrameMs = double(MonotonicNs() - start) / 1e6;
  const std::string window = WindowOf(x, pid);
  if (!lit || window.empty()) {
    Stop(pid);
    std::printf("process: %s showed nothing\n", p.name.c_str());
    return std::nullopt;
  }
  x.Tool({"xdotool", "windowactivate", "--sync", window});
  if (p.isGame) {
    SleepMs(1500);  // the intro's pictures are in
    x.Tool({"xdotool", "key", "space"});
  }
  SleepMs(1500);
  s.titleCpu = CpuPercent(pid, seconds);
  if (p.isGame) {
    x.Tool({"xdotool", "key", "space"});
    SleepMs(1000);
    s.playCpu = CpuPercent(pid, seconds);
  }
  x.Tool({"xdotool", "windowminimize", "--sync", window});
  SleepMs(1000);
  s.minimisedCpu = CpuPercent(pid, seconds);
  s.peakMb = PeakMb(pid);
  Stop(pid);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return s;
}

// The peer's own full-screen setting, made once in a home of its own: its key for full screen
// pressed in a first run, which it keeps for the next.
bool MakePeerFullScreen(const XServer& x, const Program& peer) {
  const pid_t pid = Spawn(
      {peer.binary}, {{"DISPLAY", x.name()}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", peer.home}},
      peer.home, peer.home + "/setup.log");
  const std::string window = WindowOf(x, pid);
  bool full = false;
  if (!window.empty()) {
    x.Tool({"xdotool", "windowactivate", "--sync", window});
    SleepMs(500);
    x.Tool({"xdotool", "key", "F11"});
    SleepMs(1500);
    const std::string ids =
        x.Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
    for (size_t at = 0; at < ids.size() && !full;) {
      const size_t end = ids.find('\n', at);
      const std::string id = ids.substr(at, end - at);
      full = x.Tool({"xdotool", "getwindowgeometry", id}).find("1920x1080") != std::string::npos;
      at = end == std::string::npos ? ids.size() : end + 1;
    }
  }
  Stop(pid);
  return full;
}

double MedianOf(const std::vector<Sample>& v, double Sample::*field) {
  std::vector<double> values;
  for (const Sample& s : v) values.push_back(s.*field);
  return Median(values);
}

}  // namespace

void ProcessFigures(Run& run) {
  XServer x;
  if (!x.ok()) {
    std::printf("process: no X server (Xvfb, openbox and xdotool are needed)\n");
    return;
  }
  const double seconds = run.quick ? 1.0 : 5.0;
  const int rounds = run.quick ? 1 : 3;
  std::vector<Program> programs{{"krellix", run.game.empty() ? KRELLIX_GAME_BINARY : run.game,
                                 TempFolder("krellix-bench-home"), true}};
  const bool peer = !run.quick && access(kPeer, X_OK) == 0;
  if (peer) {
    programs.push_back({"starfighter", kPeer, TempFolder("krellix-bench-peer"), false});
    if (!MakePeerFullScreen(x, programs.back()))
      std::printf("process: starfighter did not go full screen\n");
  }
  std::map<std::string, std::vector<Sample>> samples;
  for (int r = 0; r < rounds; ++r)
    for (const Program& p : programs)
      if (auto s = Measure(x, p, seconds)) {
        samples[p.name].push_back(*s);
        std::printf(
            "process round %d, %s: first frame %.0f ms, CPU title %.0f%%, play %.0f%%, "
            "minimised %.1f%%, peak %.1f MB\n",
            r + 1, p.name.c_str(), s->firstFrameMs, s->titleCpu, s->playCpu, s->minimisedCpu,
            s->peakMb);
      }
  for (const Program& p : programs) {
    std::error_code ec;
    std::filesystem::remove_all(p.home, ec);
  }
  const std::vector<Sample>& k = samples["krellix"];
  if (k.empty()) return;
  const double title = MedianOf(k, &Sample::titleCpu), play = MedianOf(k, &Sample::playCpu);
  const double minimised = MedianOf(k, &Sample::minimisedCpu);
  const double peak = MedianOf(k, &Sample::peakMb), first = MedianOf(k, &Sample::firstFrameMs);
  run.Add({"CPU minimised / visible (title)", minimised, "%", minimised / title, 0.05});
  const std::vector<Sample>& s = samples["starfighter"];
  if (s.empty()) {
    std::printf(
        "process: krellix CPU title %.0f%%, play %.0f%%, peak %.1f MB, first frame %.0f ms "
        "(no peer to compare with: scripts/deps.sh bench installs it)\n",
        title, play, peak, first);
    return;
  }
  // The peer's figure on its title stands for it in play as well.
  const double peerCpu = MedianOf(s, &Sample::titleCpu);
  std::printf(
      "process medians: krellix title %.0f%%, play %.0f%%, minimised %.1f%%, peak %.1f MB, "
      "first frame %.0f ms; starfighter full screen %.0f%%, minimised %.1f%%, peak %.1f MB, "
      "first frame %.0f ms\n",
      title, play, minimised, peak, first, peerCpu, MedianOf(s, &Sample::minimisedCpu),
      MedianOf(s, &Sample::peakMb), MedianOf(s, &Sample::firstFrameMs));
  run.Add({"CPU title / starfighter", title, "%", title / peerCpu, 0.4});
  run.Add({"CPU play / starfighter", play, "%", play / peerCpu, 0.4});
  run.Add({"peak memory / starfighter", peak, "MB", peak / MedianOf(s, &Sample::peakMb), 0.7});
  run.Add(
      {"first frame / starfighter", first, "ms", first / MedianOf(s, &Sample::firstFrameMs), 0.7});
}

}  // namespace bench
