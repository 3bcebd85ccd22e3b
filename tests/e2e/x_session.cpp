#include "x_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "../support/spawn.h"
#include "../support/used_ticks.h"

extern char** environ;

namespace e2e {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

}  // namespace

double Shot::scale() const { return std::min(double(width) / 1024.0, double(height) / 768.0); }
int32_t Shot::offsetX() const { return int32_t((width - std::lround(1024 * scale())) / 2); }
int32_t Shot::offsetY() const { return int32_t((height - std::lround(768 * scale())) / 2); }

uint32_t Shot::Canvas(int32_t cx, int32_t cy) const {
  const double s = scale();
  const auto x = int32_t(offsetX() + (cx + 0.5) * s);
  const auto y = int32_t(offsetY() + (cy + 0.5) * s);
  return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

int32_t Shot::Count(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    const std::function<bool(int, int, int)>& test) const {
  int32_t n = 0;
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t p = Canvas(x, y);
      if (test(int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255))) ++n;
    }
  }
  return n;
}

XSession::XSession(std::string scenario, Screen screen, Program program)
    : scenario_(std::move(scenario)), screen_(screen), program_(std::move(program)) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (program_.folderName + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) Fail(Step("cannot make the application folder"));
  folder_ = pattern;
  appFolder_ = program_.sharedFolder.empty() ? folder_ : program_.sharedFolder;
  if (program_.sharedFolder.empty()) {
    const std::string game = folder_ + "/" + program_.name;
    std::filesystem::copy_file(program_.binary, game);
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
  }
  if (program_.sharedDesktop != nullptr) {
    screen_ = program_.sharedDesktop->screen_;
    display_ = program_.sharedDesktop->display_;
    return;
  }

  // The X server picks a free display and tells us its number through a pipe.
  int fds[2];
  if (pipe(fds) != 0) Fail(Step("pipe"));
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  xvfb_ = Spawn(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
       std::to_string(screen_.width) + "x" + std::to_string(screen_.height) + "x" +
           std::to_string(screen_.depth),
       "-nolisten", "tcp", "-noreset", "-extension", screen_.sharedMemory ? "+MIT-SHM" : "MIT-SHM"},
      {}, folder_ + "/xvfb.log", folder_ + "/xvfb.log");
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (poll(&p, 1, 200) > 0) {
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, size_t(n));
    }
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos)
    Fail(Step("Xvfb did not start: " + Slurp(folder_ + "/xvfb.log")));
  display_ = ":" + number.substr(0, number.find('\n'));

  switch (screen_.desktop) {
    case Screen::Desktop::kOpenbox:
      StartOpenbox();
      break;
    case Screen::Desktop::kWeston:
      StartWeston();
      break;
    case Screen::Desktop::kNone:
      break;
  }
  if (screen_.compositor) {
    compositor_ = Spawn({"xcompmgr"}, {{"DISPLAY", display_}}, folder_ + "/compositor.log",
                        folder_ + "/compositor.log");
    // It names a window of its own once it has taken the screen.
    if (FindWindow({"--name", "^xcompmgr$"}, 30).empty())
      Fail(Step("the compositing manager did not start: " + Slurp(folder_ + "/compositor.log")));
  }
}

void XSession::StartOpenbox() {
  wm_ = Spawn({"openbox", "--sm-disable"}, {{"DISPLAY", display_}}, folder_ + "/wm.log",
              folder_ + "/wm.log");
  // The window manager is up once it has claimed the root window. The waits here and below are
  // long, for a loaded machine; a healthy start takes a fraction of them.
  const auto wmDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < wmDeadline) {
    const std::string out = folder_ + "/xprop.out";
    Spawn({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {{"DISPLAY", display_}}, out,
          "/dev/null");
    int status = 0;
    wait(&status);
    if (Slurp(out).find("window id") != std::string::npos) return;
    Sleep(100);
  }
  Fail(Step("the window manager did not start"));
}

// Weston shows its output in a window of the X server, covering it, and takes its keys from
// there. Its idle lock is off: a slow run must not find the screen locked.
void XSession::StartWeston() {
  const std::string runtime = folder_ + "/runtime";
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  wayland_ = "krellix-e2e";
  wm_ = Spawn({"weston", "--backend=x11-backend.so", "--no-config", "--socket=" + wayland_,
               "--width=" + std::to_string(screen_.width),
               "--height=" + std::to_string(screen_.height), "--idle-time=0"},
              {{"DISPLAY", display_}, {"XDG_RUNTIME_DIR", runtime}}, folder_ + "/wm.log",
              folder_ + "/wm.log");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(runtime + "/" + wayland_) &&
        !FindWindow({"--class", "^Weston Compositor$"}, 0).empty())
      return;
    Sleep(100);
  }
  Fail(Step("weston did not start: " + Slurp(folder_ + "/wm.log")));
}

std::string XSession::FindWindow(const std::vector<std::string>& query, double seconds,
                                 const std::string& except) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const std::string out = folder_ + "/search.out";
    std::filesystem::remove(out);
    std::vector<std::string> argv{"xdotool", "search"};
    argv.insert(argv.end(), query.begin(), query.end());
    const pid_t pid = Spawn(argv, {{"DISPLAY", display_}}, out, "/dev/null");
    waitpid(pid, nullptr, 0);
    std::istringstream ids(Slurp(out));
    for (std::string id; std::getline(ids, id);)
      if (!id.empty() && id != except) return id;
    if (std::chrono::steady_clock::now() >= deadline) return "";
    Sleep(50);
  }
}

XSession::~XSession() {
  StopAll();
  std::error_code ec;
  const std::string dir = std::string(KRELLIX_BINARY_DIR) + "/e2e";
  std::filesystem::create_directories(dir, ec);
  for (const auto& [ppm, name] : saved_) {
    const pid_t pid = Spawn({"convert", ppm, "png24:" + dir + "/" + name}, {},
                            folder_ + "/tools.log", folder_ + "/tools.log");
    if (pid > 0) waitpid(pid, nullptr, 0);
    std::filesystem::remove(ppm, ec);
  }
  // A failed scenario keeps its folder (screens, logs) for a look afterwards.
  if (!::testing::Test::HasFailure() && std::uncaught_exceptions() == 0)
    std::filesystem::remove_all(folder_, ec);
}

void XSession::StopAll() {
  if (own_ > 0 && !gameExited_ && OwnAlive()) kill(own_, SIGKILL);
  own_ = -1;
  for (pid_t* pid : {&game_, &elsewhere_, &compositor_, &wm_, &xvfb_}) {
    if (*pid <= 0) continue;
    if (pid != &game_ || (!gameExited_ && !launcherEnded_)) {
      kill(*pid, SIGKILL);
      waitpid(*pid, nullptr, 0);
    }
    *pid = -1;
  }
}

pid_t XSession::Spawn(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env, const std::string& stdoutFile,
                      const std::string& stderrFile) {
  // The desktop is the session's own, never the one this test was started with.
  const pid_t pid = support::Spawn(argv, env, folder_, stdoutFile, stderrFile,
                                   {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"});
  if (pid < 0) Fail(Step("fork"));
  return pid;
}

// xdotool reads the windows' properties (which is active, on which desktop) before it acts; a
// window that a program (wine) has just destroyed may still be named there for a moment, and
// the tool then stops on the X server's refusal before it has done anything: it runs again.
void XSession::Run(const std::vector<std::string>& argv) {
  const std::string attempt = folder_ + "/tool.out";
  std::string said;
  for (int tries = 0; tries < 20; ++tries) {
    const pid_t pid = Spawn(argv, {{"DISPLAY", display_}}, attempt, attempt);
    int status = 0;
    waitpid(pid, &status, 0);
    said = Slurp(attempt);
    std::ofstream(folder_ + "/tools.log", std::ios::app) << said;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    if (said.find("BadWindow") == std::string::npos &&
        said.find("XGetWindowProperty") == std::string::npos)
      break;
    // The window manager may go on naming as active a window that wine has replaced: the game's
    // window as it is now is given the keyboard again, as a player would click on it.
    if (!window_.empty() && !elsewhereActive_) RefocusGame();
    Sleep(100);
  }
  Fail(Step(argv[0] + " failed: " + said));
}

void XSession::RefocusGame() {
  const std::string id = FindWindow({"--name", "^Krellix$"}, 0, OtherGamesWindow());
  if (id.empty()) return;
  const pid_t activate = Spawn({"xdotool", "windowactivate", "--sync", id}, {{"DISPLAY", display_}},
                               folder_ + "/tools.log", folder_ + "/tools.log");
  int status = 0;
  waitpid(activate, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) window_ = id;
}

void XSession::WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(appFolder_ + "/" + name, std::ios::binary) << bytes;
}
std::string XSession::ReadFile(const std::string& name) const {
  return Slurp(appFolder_ + "/" + name);
}
bool XSession::FileExists(const std::string& name) const {
  return std::filesystem::exists(appFolder_ + "/" + name);
}

void XSession::StartGame(const std::string& audioDriver,
                         const std::map<std::string, std::string>& env) {
  Launch(audioDriver, env);
  if (!Native()) return;
  std::string expected = expectedPaths_;
  // SDL 2.26 gives a Wayland window no surface of its own pixels: there the CPU canvas is
  // refused, and OpenGL (a software rasteriser here) is the path left.
  if (expected.empty())
    expected = screen_.desktop == Screen::Desktop::kWeston ? "opengl renderer"
               : screen_.sharedMemory                      ? "cpu shared-memory"
                                                           : "cpu window-surface";
  EXPECT_EQ(Reported("paths"), expected) << Step("the drawing path and the window path");
}

std::string XSession::Reported(const std::string& what) {
  ProgressWatch watch(game_, 60);
  for (;;) {
    std::string found;
    std::istringstream lines(ReadFile("report"));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(what + " ", 0) == 0)
        found += (found.empty() ? "" : "\n") + line.substr(what.size() + 1);
    if (!found.empty()) return found;
    if (!GameRunning() || watch.Stalled()) return "(nothing reported as \"" + what + "\")";
    Sleep(20);
  }
}

// The count in the report's last line, read from its end.
int64_t XSession::FramesReported() {
  std::ifstream in(folder_ + "/report", std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (size <= 0) return 0;
  const std::streamoff from = std::max<std::streamoff>(0, size - 64);
  in.seekg(from);
  std::string tail(size_t(size - from), '\0');
  in.read(tail.data(), std::streamsize(tail.size()));
  const size_t at = tail.rfind("frame ");
  return at == std::string::npos ? 0 : std::atoll(tail.c_str() + at + 6);
}

void XSession::WaitForFrames(int frames) {
  const int64_t until = FramesReported() + frames;
  ProgressWatch watch(game_, 60);
  while (FramesReported() < until) {
    if (!GameRunning()) Fail(Step("the game exited while frames were awaited: " + Stderr()));
    if (watch.Stalled()) Fail(Step("the game did no work for 60 s while frames were awaited"));
    Sleep(10);
  }
}

void XSession::Launch(const std::string& audioDriver,
                      const std::map<std::string, std::string>& extraEnv) {
  std::map<std::string, std::string> env = program_.env;
  for (const auto& [name, value] : extraEnv) env[name] = value;
  if (screen_.desktop == Screen::Desktop::kWeston) {
    env["WAYLAND_DISPLAY"] = wayland_;
    env["XDG_RUNTIME_DIR"] = folder_ + "/runtime";
    env["SDL_VIDEODRIVER"] = "wayland";
    // SDL 2.26's Wayland driver and libwayland-client leave some of their own objects
    // unreachable at exit, whatever the game does: the sanitizer build's leak check is off for
    // this screen only. Its other checks stay on, and the X11 screens keep the leak check.
    env["ASAN_OPTIONS"] = "detect_leaks=0";
  } else {
    env["DISPLAY"] = display_;
  }
  if (!audioDriver.empty()) env["SDL_AUDIODRIVER"] = audioDriver;
  if (Native()) {
    std::filesystem::remove(folder_ + "/report");
    env["KRELLIX_REPORT"] = folder_ + "/report";
  }
  std::vector<std::string> argv = program_.launcher;
  argv.push_back(appFolder_ + "/" + program_.name);
  game_ = Spawn(argv, env, folder_ + "/game.out", folder_ + "/game.err");
  gameExited_ = false;
  launcherEnded_ = false;
  own_ = -1;
  // The compositor gives the keyboard to the game's surface, and without a window manager the
  // game takes it itself: only a window manager is asked to.
  if (screen_.desktop == Screen::Desktop::kWeston) return;
  // The window comes once the game has started its display, however long a busy machine makes
  // that: the waits give up only on a game that does no work.
  if (screen_.desktop == Screen::Desktop::kNone) {
    const auto stalled = StallWatch(60);
    while (!stalled()) {
      window_ = FindWindow({"--name", "^Krellix$"}, 0, OtherGamesWindow());
      if (!window_.empty()) return;
      if (!GameRunning()) Fail(Step("the game exited at start-up: " + Stderr()));
      Sleep(50);
    }
    Fail(Step("the game's window did not appear"));
  }
  // Give it the keyboard once its window is up.
  const auto stalled = StallWatch(60);
  while (!stalled()) {
    const std::string id = FindWindow({"--name", "^Krellix$"}, 0, OtherGamesWindow());
    if (!id.empty()) {
      // A window the game gives up on (a drawing path it could not use) may be gone by now:
      // then look again.
      const pid_t activate =
          Spawn({"xdotool", "windowactivate", "--sync", id}, {{"DISPLAY", display_}},
                folder_ + "/tools.log", folder_ + "/tools.log");
      int status = 0;
      waitpid(activate, &status, 0);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        window_ = id;
        return;
      }
    }
    if (!GameRunning()) Fail(Step("the game exited at start-up: " + Stderr()));
    Sleep(50);
  }
  Fail(Step("the game's window did not appear"));
}

namespace {

// A process's start, in clock ticks after boot; -1 once it cannot be read.
long long StartTicks(pid_t pid) {
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  long long start = -1;
  if (std::sscanf(
          stat.c_str() + close + 1,
          " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %lld",
          &start) != 1)
    return -1;
  return start;
}

}  // namespace

pid_t XSession::GamePid() {
  if (program_.process.empty() || own_ > 0) return own_ > 0 ? own_ : game_;
  // The newest process of that name started since the launcher was.
  const long long since = StartTicks(game_);
  long long newest = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string comm = Slurp(entry.path().string() + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm != program_.process) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const long long start = StartTicks(pid);
    if (start >= since && start > newest) {
      newest = start;
      own_ = pid;
    }
  }
  return own_ > 0 ? own_ : game_;
}

std::function<bool()> XSession::StallWatch(double idleSeconds) {
  auto pid = std::make_shared<pid_t>(GamePid());
  auto watch = std::make_shared<ProgressWatch>(*pid, idleSeconds);
  return [this, pid, watch, idleSeconds] {
    if (const pid_t now = GamePid(); now != *pid) {
      *pid = now;
      *watch = ProgressWatch(now, idleSeconds);
    }
    return watch->Stalled();
  };
}

bool XSession::OwnAlive() {
  if (own_ <= 0) return false;
  std::string comm = Slurp("/proc/" + std::to_string(own_) + "/comm");
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm == program_.process;
}

bool XSession::GameRunning() {
  if (game_ <= 0 || gameExited_) return false;
  int status = 0;
  if (!launcherEnded_ && waitpid(game_, &status, WNOHANG) == game_) {
    launcherEnded_ = true;
    gameStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  if (!launcherEnded_) return true;
  // A game that the launcher started apart runs on after it, and tells its status to nobody:
  // it has ended, as far as anyone can tell, once its own process has.
  GamePid();
  if (!program_.process.empty() && gameStatus_ == 0 && OwnAlive()) return true;
  gameExited_ = true;
  return false;
}

int XSession::WaitForExit(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (GameRunning()) {
    if (std::chrono::steady_clock::now() > deadline) return -1000;
    Sleep(20);
  }
  return gameStatus_;
}

std::string XSession::Stderr() const { return Slurp(folder_ + "/game.err"); }
void XSession::Signal(int sig) {
  if (game_ > 0 && !gameExited_ && !launcherEnded_) kill(game_, sig);
  if (!gameExited_ && OwnAlive()) kill(own_, sig);
}

void XSession::KillDesktop() {
  for (pid_t* pid : {&xvfb_, &wm_, &compositor_}) {
    if (*pid <= 0) continue;
    kill(*pid, SIGKILL);
    waitpid(*pid, nullptr, 0);
    *pid = -1;
  }
}

void XSession::RunBesideTheGame(const std::vector<std::string>& argv) {
  std::map<std::string, std::string> env = program_.env;
  env["DISPLAY"] = display_;
  const pid_t pid = Spawn(argv, env, folder_ + "/beside.log", folder_ + "/beside.log");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail(Step(argv[0] + " failed: " + Slurp(folder_ + "/beside.log")));
}

void XSession::KeyDown(const std::string& key) { Run({"xdotool", "keydown", key}); }
void XSession::KeyUp(const std::string& key) { Run({"xdotool", "keyup", key}); }
void XSession::Tap(const std::string& key, int holdMs) {
  KeyDown(key);
  Sleep(holdMs);
  KeyUp(key);
}
void XSession::FocusElsewhere() {
  if (elsewhere_ <= 0) {
    elsewhere_ =
        Spawn({"xmessage", "-name", "krellix-e2e-elsewhere", "-title", "krellix-e2e-elsewhere",
               "another program"},
              {{"DISPLAY", display_}}, folder_ + "/elsewhere.log", folder_ + "/elsewhere.log");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (elsewhereWindow_.empty() && std::chrono::steady_clock::now() < deadline) {
      const std::string out = folder_ + "/search.out";
      std::filesystem::remove(out);
      const pid_t pid = Spawn({"xdotool", "search", "--name", "^krellix-e2e-elsewhere$"},
                              {{"DISPLAY", display_}}, out, "/dev/null");
      waitpid(pid, nullptr, 0);
      const std::string ids = Slurp(out);
      if (!ids.empty()) elsewhereWindow_ = ids.substr(0, ids.find('\n'));
      if (elsewhereWindow_.empty()) Sleep(50);
    }
    if (elsewhereWindow_.empty()) Fail(Step("the other program's window did not appear"));
  }
  elsewhereActive_ = true;
  Run({"xdotool", "windowactivate", "--sync", elsewhereWindow_});
}

void XSession::FocusGame() {
  elsewhereActive_ = false;
  RefocusGame();
  Run({"xdotool", "windowactivate", "--sync", window_});
}

void XSession::Type(const std::string& text) { Run({"xdotool", "type", "--delay", "60", text}); }
void XSession::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The stars glide on every logic tick, so a frame that differs from the last one seen was drawn
// after a tick. The second change comes from a tick that ran after the first screenshot here,
// and so after the keys sent before this call had arrived.
void XSession::Settle() {
  Shot last = Screenshot();
  for (int change = 0; change < 2; ++change)
    last =
        WaitFor("the game goes on drawing", [&](const Shot& s) { return s.pixels != last.pixels; });
}

// Raw PPM is quick to write and to read; PNG copies are kept only where a test asks.
Shot XSession::Screenshot(const std::string& saveAs) {
  const std::string file = folder_ + "/shot" + std::to_string(shots_++) + ".ppm";
  Run({"import", "-window", "root", "-depth", "8", "ppm:" + file});
  const std::string bytes = Slurp(file);
  // A copy asked for is written as PNG when the session ends: converting it now would let the
  // game play on unwatched for a second or more.
  // The latest of several under one name is kept.
  for (auto it = saved_.begin(); !saveAs.empty() && it != saved_.end(); ++it)
    if (it->second == saveAs) {
      std::filesystem::remove(it->first);
      saved_.erase(it);
      break;
    }
  if (saveAs.empty())
    std::filesystem::remove(file);
  else
    saved_.emplace_back(file, saveAs);
  Shot shot;
  int maxval = 0;
  int consumed = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &shot.width, &shot.height, &maxval, &consumed) !=
          3 ||
      maxval != 255)
    Fail(Step("could not read the screenshot"));
  const size_t start = size_t(consumed) + 1;  // one blank after the header
  if (bytes.size() < start + size_t(shot.width) * size_t(shot.height) * 3)
    Fail(Step("the screenshot is cut short"));
  shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
  for (size_t i = 0; i < shot.pixels.size(); ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start + i * 3);
    shot.pixels[i] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  return shot;
}

std::string XSession::State() {
  std::string state = GameRunning() ? "the game runs" : "the game has exited";
  const std::string out = folder_ + "/focus.out";
  for (const char* ask : {"getwindowfocus", "getactivewindow"}) {
    std::filesystem::remove(out);
    const pid_t pid = Spawn({"xdotool", ask}, {{"DISPLAY", display_}}, out, "/dev/null");
    waitpid(pid, nullptr, 0);
    std::string id = Slurp(out);
    id = id.substr(0, id.find('\n'));
    state +=
        ", " + std::string(ask) + " " +
        (id == window_ ? "is the game's window" : "gives " + id + ", not the game's " + window_);
  }
  const Shot a = Screenshot();
  Sleep(500);
  const Shot b = Screenshot();
  state += a.pixels == b.pixels ? ", the screen stands still" : ", the screen moves";
  const std::string keep = folder_ + "/failed.png";
  Run({"import", "-window", "root", "png24:" + keep});
  return state + " (last screen: " + keep + ")";
}

Shot XSession::WaitFor(const std::string& step, const std::function<bool(const Shot&)>& test,
                       double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  return WaitUntil(
      step, test, [&] { return std::chrono::steady_clock::now() > deadline; },
      "not seen within " + std::to_string(int(seconds)) + " s");
}

Shot XSession::WaitForWhileWorking(const std::string& step,
                                   const std::function<bool(const Shot&)>& test,
                                   double idleSeconds) {
  const auto stalled = StallWatch(idleSeconds);
  return WaitUntil(
      step, test, [&] { return stalled(); },
      "not seen, and the game did no work for " + std::to_string(int(idleSeconds)) + " s");
}

Shot XSession::WaitUntil(const std::string& step, const std::function<bool(const Shot&)>& test,
                         const std::function<bool()>& givenUp, const std::string& bound) {
  for (;;) {
    Shot shot = Screenshot();
    if (test(shot)) return shot;
    if (!GameRunning()) Fail(Step(step + ": the game exited (" + Stderr() + ")"));
    if (givenUp()) {
      const std::string keep = folder_ + "/failed.png";
      Run({"import", "-window", "root", "png24:" + keep});
      Fail(Step(step + ": " + bound + " (last screen: " + keep + ")"));
    }
    Sleep(100);
  }
}

}  // namespace e2e
