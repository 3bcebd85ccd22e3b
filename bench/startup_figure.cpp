// Start-up and memory: a fresh process runs the game's own start-up (offscreen video, dummy
// audio) and a few seconds of title and play; the intro's end to the first title frame against
// one decode of the music, the first intro frame against 150 ms, and the peak resident memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "bench.h"
#include "presentation/render.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "support/test_world.h"

namespace bench {
namespace {

std::map<std::string, double> RunStartupChild(int64_t skipMs, const char* renderer = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    if (renderer) setenv("SDL_RENDER_DRIVER", renderer, 1);
    const std::string exec = std::to_string(MonotonicNs());
    const std::string skip = std::to_string(skipMs);
    execl("/proc/self/exe", "krellix_bench", "--startup-child", exec.c_str(), skip.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  std::map<std::string, double> values;
  char key[64];
  double value;
  for (const char* p = out.c_str(); std::sscanf(p, "%63s %lf", key, &value) == 2;) {
    values[key] = value;
    p = std::strchr(p, '\n');
    if (!p) break;
    ++p;
  }
  return values;
}

// One full decode of the music, for scale (in this process, so it weighs on no figure).
double DecodeMusicMs() {
  TestWorld w;
  const auto bytes = w.pf.assets.Find("music/thefly.ogg");
  const int64_t start = MonotonicNs();
  auto pcm = platform::DecodeOgg(*bytes);
  return double(MonotonicNs() - start) / 1e6;
}

}  // namespace

// Runs in a fresh process, as the program's own main does: start-up with the intro (skipped
// after skipMs, or played whole when skipMs < 0), the first title frame, then a few seconds of
// play; prints what it measured.
int StartupChild(int64_t execNs, int64_t skipMs) {
  TempFolder folder;
  platform::PlatformOptions options;
  options.folder = folder.path();
  options.scriptedInput = true;  // the skip is handed in
  platform::Platform pf(options);
  Game g(pf);
  int64_t firstFlipNs = 0, lastFlipNs = 0, skipNs = 0;
  pf.display.SetFlipObserver([&] {
    lastFlipNs = MonotonicNs();
    if (firstFlipNs == 0) firstFlipNs = lastFlipNs;
  });
  int pumps = 0;
  int64_t pumpNs[2] = {0, 0};  // the last two key reads: the intro's waits poll until they end
  platform::Scripted(pf.input).SetPoll([&](platform::ScriptedInput& in) {
    ++pumps;
    pumpNs[0] = pumpNs[1];
    pumpNs[1] = MonotonicNs();
    if (skipMs >= 0 && skipNs == 0 && pumps >= 2 && firstFlipNs != 0 &&
        MonotonicNs() - firstFlipNs >= skipMs * 1000000) {
      skipNs = MonotonicNs();
      in.Feed({platform::InputEvent::kKeyDown, 32, false});
      in.Feed({platform::InputEvent::kKeyUp, 32, false});
    }
  });
  StartUp(g);
  // The intro ends with its skip, or else with the last poll of its last wait (the key read
  // after it is start-up's own flush).
  const int64_t introEndNs = skipNs != 0 ? skipNs : pumpNs[0];
  platform::Scripted(pf.input).SetPoll(nullptr);
  Render(g);
  const int64_t titleNs = lastFlipNs;

  // A few seconds of the title and of play, then the peak resident memory of the whole run.
  for (int i = 0; i < 100; ++i) RunFrame(g);
  platform::Scripted(pf.input).Feed({platform::InputEvent::kKeyDown, 32, false});
  platform::Scripted(pf.input).Feed({platform::InputEvent::kKeyUp, 32, false});
  for (int i = 0; i < 200; ++i) RunFrame(g);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // What of it is the process's own memory, and what is shared code mapped from libraries.
  double anonymousKb = 0, fileKb = 0;
  if (FILE* f = std::fopen("/proc/self/smaps_rollup", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      double kb = 0;
      if (std::sscanf(line, "Anonymous: %lf", &kb) == 1) anonymousKb = kb;
      if (std::sscanf(line, "Rss: %lf", &kb) == 1) fileKb += kb;
    }
    std::fclose(f);
  }
  fileKb -= anonymousKb;
  std::printf(
      "first_frame_ms %.1f\nintro_to_title_ms %.1f\npeak_rss_mb %.1f\nanonymous_mb %.1f\n"
      "mapped_mb %.1f\n",
      double(firstFlipNs - execNs) / 1e6, double(titleNs - introEndNs) / 1e6,
      double(usage.ru_maxrss) / 1024.0, anonymousKb / 1024.0, fileKb / 1024.0);
  std::fflush(stdout);
  std::_Exit(0);  // as the game ends: no need to unwind
}

void StartupFigures(Run& run) {
  const double decodeMs = DecodeMusicMs();
  for (const int64_t skip : {int64_t(0), int64_t(1000), int64_t(-1)}) {
    if (run.quick && skip < 0) continue;  // the whole intro lasts 14 s
    auto v = RunStartupChild(skip);
    if (v.empty()) {
      std::printf("start-up: the child run failed\n");
      return;
    }
    const std::string how = skip < 0    ? "whole intro"
                            : skip == 0 ? "intro skipped at once"
                                        : "intro skipped at 1 s";
    std::printf(
        "start-up (%s): first frame %.1f ms, intro end to title %.1f ms, one decode %.1f ms, "
        "peak RSS %.1f MB (now %.1f MB own, %.1f MB mapped from files)\n",
        how.c_str(), v["first_frame_ms"], v["intro_to_title_ms"], decodeMs, v["peak_rss_mb"],
        v["anonymous_mb"], v["mapped_mb"]);
    run.Add({"intro end to title / decode, " + how, v["intro_to_title_ms"], "ms",
             v["intro_to_title_ms"] / decodeMs, 0.2});
    if (skip == 1000) {
      run.Add({"first intro frame / 150 ms", v["first_frame_ms"], "ms", v["first_frame_ms"] / 150.0,
               1.0});
      run.Add(
          {"peak resident memory / 100 MB", v["peak_rss_mb"], "MB", v["peak_rss_mb"] / 100.0, 1.0});
    }
  }
  // The same run on the software renderer: what the game itself holds, without Mesa's
  // software OpenGL and its compiler.
  auto soft = RunStartupChild(1000, "software");
  if (!soft.empty()) {
    std::printf("start-up (software renderer): peak RSS %.1f MB\n", soft["peak_rss_mb"]);
    run.Add({"peak memory / 100 MB, software", soft["peak_rss_mb"], "MB",
             soft["peak_rss_mb"] / 100.0, 1.0});
  }
}

}  // namespace bench
