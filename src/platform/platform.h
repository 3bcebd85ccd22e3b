// Everything the game relies on from the system, in one place made at start-up: the clock,
// the files, the assets, the input, the display with its drawing, and the sound. Only this
// folder includes SDL.
//
// What the game may include from the platform: this header and the headers it includes below,
// one or two a service. Everything else under src/platform is the platform's own (the drawing
// paths, the mixer, each system's parts) or the tests' (testing/); the layering test names any
// other platform header that the game's folders include.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/display/canvas.h"
#include "platform/display/display.h"
#include "platform/display/draw.h"
#include "platform/display/image.h"
#include "platform/files/assets.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "platform/system/clock.h"
#include "platform/system/fatal.h"
#include "platform/system/session.h"

namespace platform {

// Reopens any of the standard streams that were closed at launch on the null device, so that
// no file or connection the game opens later takes their place. Called first thing in main.
void KeepStandardStreamsOpen();

struct PlatformOptions {
  std::string folder = ".";    // where "config" and "scores" live; empty: nowhere
  std::string defaults;        // read where `folder` has no such file (files.h)
  bool ownFolder = false;      // `folder` is the player's data folder (files.h)
  bool scriptedInput = false;  // tests and replays: a ScriptedInput (input_scripted.h)
  bool scriptedClock = false;  // tests and replays: a ScriptedClock (clock_scripted.h)
  bool initVideo = true;       // SDL video (input events, display)
  bool openAudio = true;       // try the system's sound output; else the silent layer
  // Tests: a mixer run by hand at this rate instead (ManualAudio, audio_manual.h).
  int32_t manualMixRate = 0;
  int32_t manualMixChannels = 2;
  // Tests: this mode list instead of the desktops' (GivenModes, display_scripted.h).
  std::optional<std::vector<DisplayMode>> modes;
};

// Starts SDL's subsystems before any service is made, and quits them after the last is gone.
struct SdlSession {
  explicit SdlSession(const PlatformOptions& options);
  ~SdlSession();
  bool video = false;
  std::string videoError;  // why SDL's video could not be started
};

class Platform {
 public:
  explicit Platform(const PlatformOptions& options);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  void SetAppTitle(const char* title);

  SdlSession sdl;

 private:
  // The variants the options chose, reached through the references below.
  std::unique_ptr<Clock> clock_;

 public:
  Clock& clock;
  Files files;
  AssetStore assets;
  Input input;

 private:
  std::unique_ptr<ScriptedInput> inputScript_;  // attached to input when asked for

 public:
  Display display;
  Draw draw;

 private:
  std::unique_ptr<Audio> audio_;  // made last, after the display, as it always was

 public:
  Audio& audio;
};

}  // namespace platform
