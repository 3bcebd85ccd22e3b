#include "platform/platform.h"

#include <SDL.h>

namespace platform {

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
  if (options.openAudio) audio.Open();
}

Platform::~Platform() = default;

void Platform::SetAppTitle(const char* title) { SDL_SetHint("SDL_APP_NAME", title); }

}  // namespace platform
