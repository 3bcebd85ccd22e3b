#include "platform/platform.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/audio/audio_silent.h"
#include "platform/system/system.h"
#include "platform/testing/audio_manual.h"
#include "platform/testing/clock_scripted.h"
#include "platform/testing/display_scripted.h"
#include "platform/testing/input_scripted.h"

namespace platform {
namespace {

std::unique_ptr<Clock> MakeClock(const PlatformOptions& options) {
  if (options.scriptedClock) return std::make_unique<ScriptedClock>();
  return std::make_unique<SystemClock>();
}

std::unique_ptr<ModeList> MakeModeList(const PlatformOptions& options) {
  if (options.modes) return std::make_unique<GivenModes>(*options.modes);
  return DesktopModes();
}

// A manual mix rate that ManualMixOk refuses falls through to the system's sound, and when that
// cannot be opened the silent layer stands in, so the result is never null.
std::unique_ptr<Audio> MakeAudio(const PlatformOptions& options) {
  if (options.manualMixRate > 0 && ManualMixOk(options.manualMixRate, options.manualMixChannels))
    return std::make_unique<ManualAudio>(options.manualMixRate, options.manualMixChannels);
  if (options.openAudio) {
    QuietStandardError quiet;
    if (std::unique_ptr<Audio> system = OpenSystemAudio()) return system;
  }
  return std::make_unique<SilentAudio>();
}

}  // namespace

SdlSession::SdlSession(const PlatformOptions& options) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");  // SIGINT and SIGTERM become quit requests
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS);
  SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  AskToQuitWhenTheSessionEnds();  // a hang-up asks to quit as SIGTERM does, from here on
  if (options.initVideo) {
    {
      QuietStandardError quiet;  // a desktop library that finds no session says so itself
      video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!video) {
      videoError = SDL_GetError();
      return;
    }
    // With no desktop to show on, SDL settles for a driver that shows nothing. A player would
    // see a game running invisibly: take that as no display, unless it was asked for (tests).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                                 std::strcmp(driver, "dummy") == 0);
    if (invisible && (asked == nullptr || *asked == 0)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      video = false;
      videoError = UnreachableDesktop();
    }
  }
}

SdlSession::~SdlSession() {
  SDL_Quit();
  SessionEnded();
}

Platform::Platform(const PlatformOptions& options)
    : sdl(options),
      clock_(MakeClock(options)),
      clock(*clock_),
      files(options.folder, options.defaults, options.ownFolder),
      inputScript_(options.scriptedInput ? std::make_unique<ScriptedInput>(input) : nullptr),
      display(clock, MakeModeList(options)),
      draw(display),
      audio_(MakeAudio(options)),
      audio(*audio_) {}

// Defined here, where ScriptedInput is a full type, as deleting it through its unique_ptr
// requires.
Platform::~Platform() = default;

void Platform::SetAppTitle(const char* title) {
  SDL_SetHint("SDL_APP_NAME", title);
  display.SetTitle(title);
}

}  // namespace platform
