// Frames as the X server sees them, on virtual X servers of several sizes and depths (Xvfb with
// openbox): the frames a second, the share of intervals over 1.5 periods, the CPU of the
// program and of the X server together, and the program's peak memory, for the game on its
// title and in play and for the peer game Starfighter on its title where it runs (its title
// stands for it in play too), in turns, three rounds, medians. A frame is a burst of damage
// (XDamage's rectangles) that ends where a rectangle lands on one already changed in the burst.
// At 1920 x 1080 also the key to the picture: an XTest key press to the cannon's first moved
// pixel, the screen read every half millisecond.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench.h"
#include "x_server.h"

namespace bench {
namespace {

constexpr double kPeriodMs = 1000.0 / 60.0;

struct Screen {
  int32_t w, h, depth;
  std::string Name() const {
    return std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(depth);
  }
};

struct Watch {
  double fps = 0, overShare = 0, p95Ms = 0, gameCpu = 0, serverCpu = 0, peakMb = 0;
};

bool Overlaps(const XRectangle& a, const XRectangle& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width);
  const int y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return false;
  const int64_t common = int64_t{x1 - x0} * (y1 - y0);
  const int64_t smaller = std::min(int64_t{a.width} * a.height, int64_t{b.width} * b.height);
  return 2 * common >= smaller;  // a frame's own rectangles meet at their edges at most
}

// Watches the screen change for `seconds`: the frames, and the CPU of `pid` and the server.
Watch WatchFrames(const XServer& x, pid_t pid, double seconds) {
  Watch w;
  ::Display* d = XOpenDisplay(x.name().c_str());
  int event = 0, error = 0;
  if (d == nullptr || !XDamageQueryExtension(d, &event, &error)) {
    if (d != nullptr) XCloseDisplay(d);
    return w;
  }
  const Damage damage = XDamageCreate(d, DefaultRootWindow(d), XDamageReportRawRectangles);
  XSync(d, False);
  const double game0 = ProcessCpu(pid), server0 = ProcessCpu(x.pid());
  const int64_t start = MonotonicNs(), end = start + int64_t(seconds * 1e9);
  std::vector<XRectangle> burst;
  std::vector<double> intervals;
  int64_t burstStart = -1;
  int frames = 0;
  while (MonotonicNs() < end) {
    if (XPending(d) == 0) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 5);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != event + XDamageNotify) continue;
    const XRectangle r = reinterpret_cast<const XDamageNotifyEvent&>(e).area;
    const bool fresh =
        burstStart < 0 || std::any_of(burst.begin(), burst.end(),
                                      [&](const XRectangle& b) { return Overlaps(r, b); });
    if (fresh) {
      const int64_t now = MonotonicNs();
      if (burstStart >= 0) intervals.push_back(double(now - burstStart) / 1e6);
      burstStart = now;
      burst.clear();
      ++frames;
    }
    burst.push_back(r);
  }
  const double took = double(MonotonicNs() - start) / 1e9;
  w.gameCpu = 100.0 * (ProcessCpu(pid) - game0) / took;
  w.serverCpu = 100.0 * (ProcessCpu(x.pid()) - server0) / took;
  w.fps = frames / took;
  if (!intervals.empty()) {
    const auto over = std::count_if(intervals.begin(), intervals.end(),
                                    [](double i) { return i > 1.5 * kPeriodMs; });
    w.overShare = 100.0 * double(over) / double(intervals.size());
    std::sort(intervals.begin(), intervals.end());
    w.p95Ms = intervals[intervals.size() * 95 / 100];
  }
  XDamageDestroy(d, damage);
  XCloseDisplay(d);
  return w;
}

struct Program {
  std::string name, binary, home;
  bool isGame;
};

// Starts a program full screen and hands its PID to `measure`: the game's with false on its
// title (when `title`) and with true in play, the peer's once, with false, on its title.
template <typename Measure>
bool RunProgram(const XServer& x, const Program& p, bool title, Measure&& measure) {
  const std::string folder = TempFolder("krellix-bench-display");
  std::string binary = p.binary;
  if (p.isGame) {  // the game keeps its files beside itself
    binary = folder + "/krellix";
    std::filesystem::copy_file(p.binary, binary);
  }
  const pid_t pid =
      Spawn({binary}, {{"DISPLAY", x.name()}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", p.home}},
            folder, folder + "/log");
  bool lit = false;
  for (int i = 0; i < 300 && !lit; ++i) {
    lit = x.ShowsSomething();
    if (!lit) SleepMs(50);
  }
  const std::string window = lit ? WindowOf(x, pid) : "";
  const bool ok = !window.empty();
  if (ok) {
    x.Tool({"xdotool", "windowactivate", "--sync", window});
    if (p.isGame) {
      SleepMs(1500);  // the intro's pictures are in
      x.Tool({"xdotool", "key", "space"});
      SleepMs(1500);
      if (title) measure(pid, false);
      x.Tool({"xdotool", "key", "space"});  // a game
    }
    SleepMs(1500);
    measure(pid, p.isGame);
  } else {
    std::printf("display: %s showed nothing on %s\n", p.name.c_str(), x.name().c_str());
  }
  Stop(pid);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return ok;
}

// The cannon on one row of the screen: the longest run of light pixels, [first, last).
std::optional<std::pair<int, int>> Cannon(::Display* d, int y, int x0, int width) {
  XImage* row = XGetImage(d, DefaultRootWindow(d), x0, y, unsigned(width), 1, AllPlanes, ZPixmap);
  if (row == nullptr) return std::nullopt;
  std::pair<int, int> best{0, 0};
  for (int x = 0, run = 0; x <= width; ++x) {
    const unsigned long p = x < width ? XGetPixel(row, x, 0) : 0;
    const bool light = ((p >> 16) & 255) > 140 && ((p >> 8) & 255) > 140 && (p & 255) > 140;
    if (light) {
      ++run;
    } else {
      if (run > best.second - best.first) best = {x - run, x};
      run = 0;
    }
  }
  XDestroyImage(row);
  if (best.second - best.first < width / 30) return std::nullopt;  // no cannon there
  return best;
}

// Key to picture in play: a key press sent with XTest, then the cannon's row read until its
// ends move. The presses come at random moments of the frame; each moves the cannon a little,
// left and right in turn. Milliseconds, one per trial that saw the cannon move.
std::vector<double> KeyToPicture(const XServer& x, int trials) {
  std::vector<double> latencies;
  ::Display* d = XOpenDisplay(x.name().c_str());
  if (d == nullptr) return latencies;
  // The canvas's row 726 (across the cannon's bar) in the letterbox of the screen.
  const int letterboxW = x.height() * 4 / 3, x0 = (x.width() - letterboxW) / 2;
  const int y = int((726.5 * x.height()) / 768.0);
  std::mt19937 random(1);
  const KeyCode keys[2] = {XKeysymToKeycode(d, XK_Right), XKeysymToKeycode(d, XK_Left)};
  for (int t = 0; t < trials; ++t) {
    SleepMs(60 + int(random() % 90));
    const auto before = Cannon(d, y, x0, letterboxW);
    if (!before) continue;
    const KeyCode key = keys[t % 2];
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XFlush(d);
    const int64_t pressed = MonotonicNs();
    while (MonotonicNs() - pressed < int64_t(250e6)) {
      const auto now = Cannon(d, y, x0, letterboxW);
      if (now && *now != *before) {
        latencies.push_back(double(MonotonicNs() - pressed) / 1e6);
        break;
      }
      usleep(500);
    }
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    XFlush(d);
  }
  XCloseDisplay(d);
  return latencies;
}

double MedianOf(const std::vector<Watch>& v, double Watch::*field) {
  std::vector<double> values;
  for (const Watch& w : v) values.push_back(w.*field);
  return Median(values);
}

double Percentile(std::vector<double> v, int percent) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() * size_t(percent) / 100];
}

}  // namespace

void DisplayFigures(Run& run) {
  std::vector<Screen> screens =
      run.quick ? std::vector<Screen>{{1920, 1080, 24}}
                : std::vector<Screen>{{1280, 720, 24},  {1920, 1080, 24}, {2560, 1440, 24},
                                      {3840, 2160, 24}, {7680, 4320, 24}, {1920, 1080, 16},
                                      {3840, 2160, 16}};
  if (!run.screens.empty()) {
    screens.clear();
    for (size_t at = 0; at < run.screens.size();) {
      const size_t end = std::min(run.screens.find(',', at), run.screens.size());
      Screen s{};
      if (std::sscanf(run.screens.substr(at, end - at).c_str(), "%dx%dx%d", &s.w, &s.h, &s.depth) ==
          3)
        screens.push_back(s);
      at = end + 1;
    }
  }
  const double seconds = run.quick ? 1.0 : 10.0;
  const int rounds = run.quick ? 1 : 3;
  const std::string game = run.game.empty() ? KRELLIX_GAME_BINARY : run.game;
  for (const Screen& screen : screens) {
    XServer x(screen.w, screen.h, screen.depth);
    if (!x.ok()) {
      std::printf("display: no X server at %s\n", screen.Name().c_str());
      continue;
    }
    std::vector<Program> programs{{"krellix", game, TempFolder("krellix-bench-home"), true}};
    if (!run.quick && access(kPeer, X_OK) == 0) {
      Program peer{"starfighter", kPeer, TempFolder("krellix-bench-peer"), false};
      if (MakePeerFullScreen(x, peer.binary, peer.home))
        programs.push_back(peer);
      else
        std::printf("display: starfighter did not go full screen at %s\n", screen.Name().c_str());
    }
    // The game's title, then each program in play (the peer's title stands for its play).
    std::map<std::string, std::vector<Watch>> titles, watches;
    for (int r = 0; r < rounds; ++r) {
      for (const Program& p : programs) {
        RunProgram(x, p, true, [&](pid_t pid, bool inPlay) {
          Watch w = WatchFrames(x, pid, seconds);
          w.peakMb = PeakMb(pid);
          (inPlay || !p.isGame ? watches : titles)[p.name].push_back(w);
          std::printf(
              "display %s round %d, %s%s: %.1f fps, %.2f%% of intervals over 1.5 periods, 95%% "
              "%.1f ms; CPU %.0f%% + X server %.0f%%; peak %.1f MB\n",
              screen.Name().c_str(), r + 1, p.name.c_str(),
              p.isGame ? (inPlay ? " in play" : " on its title") : "", w.fps, w.overShare, w.p95Ms,
              w.gameCpu, w.serverCpu, w.peakMb);
        });
      }
    }
    const std::vector<Watch>& k = watches["krellix"];
    const std::vector<Watch>& kt = titles["krellix"];
    if (!k.empty()) {
      const double fps = MedianOf(k, &Watch::fps), over = MedianOf(k, &Watch::overShare);
      const double cost = MedianOf(k, &Watch::gameCpu) + MedianOf(k, &Watch::serverCpu);
      const double titleCost =
          kt.empty() ? 0 : MedianOf(kt, &Watch::gameCpu) + MedianOf(kt, &Watch::serverCpu);
      const double peak = MedianOf(k, &Watch::peakMb);
      std::printf(
          "display %s medians: krellix in play %.1f fps, %.2f%% over 1.5 periods, CPU + X %.0f%% "
          "(game %.0f%%, X %.0f%%), on its title CPU + X %.0f%%, peak %.1f MB",
          screen.Name().c_str(), fps, over, cost, MedianOf(k, &Watch::gameCpu),
          MedianOf(k, &Watch::serverCpu), titleCost, peak);
      run.Add({"fps " + screen.Name() + " (at least 59)", fps, "fps", 59.0 / std::max(fps, 0.001),
               1.0});
      run.Add({"over 1.5 periods " + screen.Name() + " / 1%", over, "%", over / 1.0, 1.0});
      const std::vector<Watch>& s = watches["starfighter"];
      if (!s.empty()) {
        const double peer = MedianOf(s, &Watch::gameCpu) + MedianOf(s, &Watch::serverCpu);
        const double peerPeak = MedianOf(s, &Watch::peakMb);
        std::printf("; starfighter %.1f fps, CPU + X %.0f%% (game %.0f%%, X %.0f%%), peak %.1f MB",
                    MedianOf(s, &Watch::fps), peer, MedianOf(s, &Watch::gameCpu),
                    MedianOf(s, &Watch::serverCpu), peerPeak);
        run.Add({"CPU+X play " + screen.Name() + " / starfighter", cost, "%", cost / peer, 0.2});
        if (!kt.empty())
          run.Add({"CPU+X title " + screen.Name() + " / starfighter", titleCost, "%",
                   titleCost / peer, 0.2});
        run.Add(
            {"peak memory " + screen.Name() + " / starfighter", peak, "MB", peak / peerPeak, 0.6});
      }
      std::printf("\n");
    }
    for (const Program& p : programs) {
      std::error_code ec;
      std::filesystem::remove_all(p.home, ec);
    }
    if (screen.w != 1920 || screen.depth != 24) continue;
    Program keyed{"krellix", game, TempFolder("krellix-bench-home"), true};
    RunProgram(x, keyed, false, [&](pid_t, bool) {
      const std::vector<double> ms = KeyToPicture(x, run.quick ? 3 : 60);
      if (ms.empty()) {
        std::printf("display: key to picture saw the cannon move in no trial\n");
        return;
      }
      const double median = Median(ms);
      std::printf(
          "key to picture %s: %zu trials, median %.1f ms, 95%% %.1f ms, %.2f frame periods\n",
          screen.Name().c_str(), ms.size(), median, Percentile(ms, 95), median / kPeriodMs);
      run.Add({"key to picture / period", median, "ms", median / kPeriodMs, 0.7});
    });
    std::error_code ec;
    std::filesystem::remove_all(keyed.home, ec);
  }
}

}  // namespace bench
