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
#include "x_server.h"

extern char** environ;

namespace bench {
namespace {

// What a minimised game may cost, in per cent of one core.
constexpr double kMinimisedPercent = 2.0;

struct Program {
  std::string name;
  std::string binary;
  std::string home;  // its own settings live here
  bool isGame;       // Krellix: its intro is skipped, and a game is started
};

struct Sample {
  double firstFrameMs = 0, titleCpu = 0, playCpu = 0, minimisedCpu = 0, peakMb = 0;
};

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

double MedianOf(const std::vector<Sample>& v, double Sample::*field) {
  std::vector<double> values;
  for (const Sample& s : v) values.push_back(s.*field);
  return Median(values);
}

}  // namespace

void ProcessFigures(Run& run) {
  XServer x(1920, 1080, 24);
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
    if (!MakePeerFullScreen(x, programs.back().binary, programs.back().home))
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
  // Minimised, the game should cost next to nothing: a few per cent of a core at most, and a
  // small share of what it costs on its title (which is itself a fraction of a core now).
  run.Add({"CPU minimised / 2% of a core", minimised, "%", minimised / kMinimisedPercent, 1.0});
  run.Add({"CPU minimised / visible (title)", minimised, "%", minimised / title, 0.1});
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
