// A player's session with the real program: a fresh application folder holding a copy of the
// game, a virtual X server with a window manager, key events, screenshots. Every process it
// starts is stopped by its PID when the session ends.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class XSession;

// A screenshot of the root window, with reads in the game's own 1024 x 768 coordinates (the
// canvas is scaled into the letterbox of the desktop).
struct Shot {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // The canvas pixel (cx, cy), sampled at the centre of its scaled area.
  uint32_t Canvas(int32_t cx, int32_t cy) const;
  // Counts canvas pixels in [x0, x1) x [y0, y1) for which the colour test holds.
  int32_t Count(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                const std::function<bool(int r, int g, int b)>& test) const;
  double scale() const;
  int32_t offsetX() const;
  int32_t offsetY() const;
};

// The screen a session plays on: a virtual X server of that size and depth, with the openbox
// window manager, with none, or showing a Wayland compositor (weston) that the game talks to;
// an X server that shares no memory with its clients when told; with a compositing manager
// (xcompmgr) beside the window manager when told, which blends windows by their alpha over its
// grey background.
struct Screen {
  enum class Desktop { kOpenbox, kNone, kWeston };
  int32_t width = 1920, height = 1080, depth = 24;
  Desktop desktop = Desktop::kOpenbox;
  bool sharedMemory = true;
  bool compositor = false;
};

// The program a session plays: the Linux build's own unless told otherwise.
struct Program {
  std::string binary = KRELLIX_GAME_BINARY;  // copied into the application folder
  std::string name = "krellix";              // its name there
  std::vector<std::string> launcher{};       // what starts it ("wine"); nothing for a native one
  std::map<std::string, std::string> env{};  // added to its environment
  std::string folderName = "krellix-e2e-";   // the application folder's, before its unique end
  // Another session's application folder, to play its copy of the game over its saved files
  // (a second copy running at once); empty: a folder of this session's own.
  std::string sharedFolder{};
  // Another session whose desktop this one plays on, its game beside the other's (wine wants
  // it: one wine folder talks to one display); none: a desktop of its own.
  const XSession* sharedDesktop = nullptr;
  // The name of the game's own process where the launcher starts it as a process apart (wine's
  // "start" opening a Start-menu entry): the session then watches that one, and the game has
  // ended once it has (its exit status reaches nobody: a launcher's 0 stands for it).
  std::string process{};
};

class XSession {
 public:
  explicit XSession(std::string scenario, Screen screen = {}, Program program = {});
  ~XSession();

  // Prepared files in the application folder.
  void WriteFile(const std::string& name, const std::string& bytes);
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;

  // Starts the game; audio_driver empty leaves SDL_AUDIODRIVER unset. `env` adds to the
  // game's environment.
  // On Weston the game is a Wayland client (SDL's own driver), on the others an X client.
  // The Linux program says which drawing path and which window path it took (its report,
  // KRELLIX_REPORT): they must be the ones expected (ExpectPaths), or else the scenario fails.
  void StartGame(const std::string& audioDriver = "dummy",
                 const std::map<std::string, std::string>& env = {});
  // The paths the game is to take, as its report names them ("cpu shared-memory"); by default
  // the CPU canvas, through the shared-memory images on an X server that shares memory and
  // through SDL's window surface on one that does not, and OpenGL on Wayland.
  void ExpectPaths(const std::string& paths) { expectedPaths_ = paths; }
  // The report's lines that begin with `what` and a blank, without it; waits for the first
  // while the game works.
  std::string Reported(const std::string& what);
  // Waits until the game has finished `frames` more frames (shown or not) than when asked:
  // every key and window event sent before has then been read. Where nothing moves, too.
  void WaitForFrames(int frames);
  bool GameRunning();
  // Waits for the game to exit; returns its status, or -1000 on a timeout.
  int WaitForExit(double seconds);
  std::string Stderr() const;
  void Signal(int sig);
  // Ends the X server at once, as a crashed session or a logout does, with its window manager.
  void KillDesktop();
  // Runs a program beside the game, on its desktop and in its environment (wine's folder):
  // for a wine program, `wineboot --end-session` ends the session as a logoff does.
  void RunBesideTheGame(const std::vector<std::string>& argv);

  void Tap(const std::string& key, int holdMs = 60);
  void KeyDown(const std::string& key);
  void KeyUp(const std::string& key);
  void Type(const std::string& text);
  // Gives the keyboard to a window of another program (opened on first use), and back to the
  // game; each returns once the window manager has done it.
  void FocusElsewhere();
  void FocusGame();
  // Waits until the game has drawn two new frames, each moved on by at least one logic tick:
  // every key sent before has then been read. Only where something moves (not while paused).
  void Settle();

  Shot Screenshot(const std::string& saveAs = "");
  // Takes screenshots until the test holds, or fails the scenario after `seconds`.
  Shot WaitFor(const std::string& step, const std::function<bool(const Shot&)>& test,
               double seconds = 15);
  // The same for what comes at start-up, whose work takes as long as the machine lets it:
  // fails only once the game has used no processor time for `idleSeconds`.
  Shot WaitForWhileWorking(const std::string& step, const std::function<bool(const Shot&)>& test,
                           double idleSeconds = 60);

  // How the game looks from outside, for a failure's message: whether it runs, whether its
  // window has the keyboard, whether the screen still moves. The last screen is kept.
  std::string State();

  // The application folder: the game and its saved files.
  const std::string& folder() const { return appFolder_; }
  std::string Step(const std::string& step) const { return scenario_ + ": " + step; }

 private:
  // Between polls of a state waited for, and a key's hold: never a wait for the game itself.
  void Sleep(int ms);
  void Launch(const std::string& audioDriver, const std::map<std::string, std::string>& env);
  bool Native() const { return program_.launcher.empty(); }
  int64_t FramesReported();
  pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              const std::string& stdoutFile, const std::string& stderrFile);
  void Run(const std::vector<std::string>& argv);
  void StopAll();
  // The game's own process: the launcher's, or the one named by the program once it is found.
  pid_t GamePid();
  bool OwnAlive();
  // Tells once the game's own process has done no work for `idleSeconds`.
  std::function<bool()> StallWatch(double idleSeconds);
  void StartOpenbox();
  void StartWeston();
  // Waits for a window that xdotool's search finds by the query, other than `except`; its id,
  // or "" after `seconds`.
  std::string FindWindow(const std::vector<std::string>& query, double seconds,
                         const std::string& except = "");
  // Gives the keyboard to the game's window as it is now (wine replaces its windows).
  void RefocusGame();
  bool elsewhereActive_ = false;  // another program was given the keyboard on purpose
  // The window of the game on the desktop this session shares, if any.
  std::string OtherGamesWindow() const {
    return program_.sharedDesktop != nullptr ? program_.sharedDesktop->window_ : "";
  }
  // Takes screenshots until the test holds, or fails with `bound` once `givenUp` says so.
  Shot WaitUntil(const std::string& step, const std::function<bool(const Shot&)>& test,
                 const std::function<bool()>& givenUp, const std::string& bound);

  std::string scenario_;
  Screen screen_;
  Program program_;
  std::string wayland_;    // the compositor's socket, in the folder's runtime directory
  std::string folder_;     // the session's own: its logs and screens
  std::string appFolder_;  // the game's: this session's own folder unless it shares another's
  std::string display_;
  std::string window_;  // the game's window, as xdotool names it
  std::string expectedPaths_;
  pid_t xvfb_ = -1, wm_ = -1, compositor_ = -1, game_ = -1, elsewhere_ = -1;
  pid_t own_ = -1;  // the game's own process, when the launcher started it apart
  std::string elsewhereWindow_;
  int gameStatus_ = -1;
  bool gameExited_ = false;
  bool launcherEnded_ = false;  // reaped: the game may run on apart from it
  int shots_ = 0;
  std::vector<std::pair<std::string, std::string>> saved_;  // screenshot file, name to save as
};

}  // namespace e2e
