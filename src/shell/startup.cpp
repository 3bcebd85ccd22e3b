#include "shell/startup.h"

#include <string>

#include "devices/saved_files.h"
#include "devices/sound.h"
#include "platform/display/canvas.h"
#include "platform/system/fatal.h"
#include "platform/system/session.h"
#include "presentation/font.h"
#include "presentation/graphics.h"
#include "presentation/star.h"
#include "shell/frame_loop.h"
#include "shell/game.h"
#include "shell/modes.h"
#include "shell/random.h"

void RegisterAssets(Game& g) {
  for (const platform::EmbeddedAsset& asset : platform::EmbeddedAssets())
    g.pf.assets.Register(asset.path, asset.data, asset.size);
}

int32_t ChooseDepth(Game& g) {
  g.scrDepth = 32;
  // Tries 32, 24 and 16 in turn. 8 is never tested itself: it means that none of those exists, and
  // StartUp's check for less than 16 turns it down.
  while (g.scrDepth > 8 && !g.pf.display.GraphicsModeExists(platform::kCanvasWidth,
                                                            platform::kCanvasHeight, g.scrDepth, 0))
    g.scrDepth -= 8;
  return g.scrDepth;
}

// Picks the highest listed rate not above the requested one, else the lowest listed, or 0 without
// a mode of the canvas size. With 60, 75 and 144 listed, a request for 75 gives 75 and one for 50
// gives 60.
int32_t GetHertz(Game& g, int32_t requested) {
  int32_t rates[16];
  int32_t count = 0;
  platform::Display& display = g.pf.display;
  for (int32_t i = 0; i < display.CountGraphicsModes(); ++i) {
    int32_t w = 0, h = 0, d = 0, hz = 0;
    display.GetGraphicsMode(i, w, h, d, hz);
    // The table holds 16 rates; further modes of the canvas size are left out.
    if (w == platform::kCanvasWidth && h == platform::kCanvasHeight && count < 16)
      rates[count++] = hz;
  }
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int32_t i = 0; i + 1 < count; ++i) {
      if (rates[i] > rates[i + 1]) {
        std::swap(rates[i], rates[i + 1]);
        swapped = true;
      }
    }
  }
  for (int32_t i = count - 1; i >= 0; --i)
    if (rates[i] <= requested) return rates[i];
  return count > 0 ? rates[0] : 0;
}

void StartUp(Game& g) {
  platform::Platform& pf = g.pf;
  RegisterAssets(g);
  // Decoding the music and converting the sounds take a while: start them now, beside the intro.
  PreloadSounds(g);
  pf.SetAppTitle("Krellix");
  // Without any video device there is no mode list to search: say what is missing instead.
  if (!pf.sdl.video)
    platform::RuntimeError("Krellix needs a display, but no video device could be started (" +
                           pf.sdl.videoError + ").");
  if (ChooseDepth(g) < 16)
    platform::RuntimeError(
        "This game requires a graphics card that supports at least 16 bit graphics!");
  g.joypadCount = pf.input.JoyCount();
  ReadConfig(g);
  g.hiPos = -1;
  g.rnd.SeedRnd(LaunchSeed(g.MilliSecs(), pf.clock.LaunchBits()));
  ReadScores(g);
  NoteWhatTheFilesKeep(g);
  // From here on the session's end keeps what was read; once the music plays, it shuts down
  // as a quit does.
  platform::SaveWhenTheSessionEnds([&g] {
    WriteScores(g);
    WriteConfig(g);
  });
  if (!pf.display.Graphics(platform::kCanvasWidth, platform::kCanvasHeight, g.scrDepth,
                           GetHertz(g, 75), 0))
    platform::RuntimeError("Krellix cannot open a display: " + pf.display.LastError());
  pf.input.EnableSystemEvents(true);
  pf.display.HideMouse();
  LoadGraphics(g, 0);
  MeasureFont(g);
  if (!LoadSounds(g)) platform::RuntimeError("Failed to load sound files!");
  star::CreateAll(g);
  g.player = human{};
  g.quitRequested = 0;
  g.musicChannel = fx::Play(g, g.music, 0.7f, 0);
  if (g.musicOn == 0) pf.audio.PauseChannel(g.musicChannel.channel);
  pf.input.FlushKeys();
  g.systemTime = g.MilliSecs();
  g.gameTime = g.systemTime;
  g.lastClockReading = g.systemTime;
  g.gameMode = Title;
}

// A game in progress leaves no score in the table, since that is entered only when the game-over
// countdown ends.
void ShutDown(Game& g) {
  WriteScores(g);
  WriteConfig(g);
  g.pf.audio.StopChannel(g.musicChannel.channel);
  g.pf.audio.FreeSound(g.music);
}

int RunGame(Game& g) {
  StartUp(g);
  // A session that ends from outside (a hang-up, a lost desktop) saves as a quit does.
  platform::SaveWhenTheSessionEnds([&g] { ShutDown(g); });
  while (!RunFrame(g)) {
  }
  ShutDown(g);
  // The callback holds a reference to g, so it is withdrawn before the caller can destroy the
  // Game.
  platform::SaveWhenTheSessionEnds(nullptr);
  return 0;
}
