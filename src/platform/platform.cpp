#include "platform/platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform {
namespace {

// Some sound systems print their own complaints when no device exists; the game says nothing.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && devnull >= 0) dup2(devnull, STDERR_FILENO);
    if (devnull >= 0) close(devnull);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SdlSession::SdlSession(const PlatformOptions& options) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");  // SIGINT and SIGTERM become quit requests
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS);
  SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  if (options.initVideo) {
    video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!video) videoError = SDL_GetError();
  }
}

SdlSession::~SdlSession() { SDL_Quit(); }

Platform::Platform(const PlatformOptions& options)
    : sdl(options), files(options.folder), display(clock), draw(display) {
  if (options.scriptedClock) clock.SetScripted(0);
  if (options.openAudio) {
    QuietStandardError quiet;
    audio.Open();
  }
}

Platform::~Platform() = default;

void Platform::SetAppTitle(const char* title) { SDL_SetHint("SDL_APP_NAME", title); }

}  // namespace platform
