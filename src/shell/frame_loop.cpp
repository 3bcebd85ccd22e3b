#include "shell/frame_loop.h"

#include <utility>

#include "devices/saved_files.h"
#include "devices/sound.h"
#include "presentation/hud_message.h"
#include "presentation/render.h"
#include "presentation/star.h"
#include "shell/game.h"
#include "shell/modes.h"

void RunTick(Game& g) {
  if (g.gamePause == 0) star::UpdateAll(g);
  ModeLogic(g);
  fx::check(g);
  hudMessage::UpdateAll(g);
  g.gameTime += kTickMs;
  g.logicCount += 1;
}

namespace {

Game::Kept WhatTheFilesKeep(const Game& g) {
  return {g.musicOn, g.joypadEnable, g.hiScores, g.hiNames};
}

// No quit comes in the browser, and a page reloaded or closed is gone before the next frame:
// a change is kept the moment it is made (the music or the joypad switched, a row of the table
// entered or named).
void KeepChanges(Game& g) {
  if (!platform::KeepEachChangeAtOnce()) return;
  if (WhatTheFilesKeep(g) == g.kept) return;
  WriteScores(g);
  WriteConfig(g);
  // What was written: a save may have merged in the rows another tab saved.
  NoteWhatTheFilesKeep(g);
}

}  // namespace

void NoteWhatTheFilesKeep(Game& g) { g.kept = WhatTheFilesKeep(g); }

bool RunFrameLogic(Game& g) {
  g.logicCount = 0;
  const int32_t now = g.MilliSecs();
  // A clock set back between two frames: carry on from the new reading rather than wait for the
  // clock to climb back to the old game time.
  if (now < g.lastClockReading) g.gameTime = now;
  g.systemTime = now;
  while (g.gameTime <= g.systemTime) {
    RunTick(g);
    if (g.logicCount >= kMaxTicksPerFrame || g.gameTime > g.systemTime) break;
  }
  // A clock that went backwards during the ticks: carry on from its new reading.
  g.lastClockReading = g.MilliSecs();
  if (g.lastClockReading < g.systemTime) {
    g.lastClockReading = g.MilliSecs();
    g.gameTime = g.lastClockReading;
  }
  // The system asked us to quit (window closed, logout, SIGTERM): leave as Escape would.
  if (g.pf.input.QuitRequested()) g.quitRequested = 1;
  // The browser's page hidden or closed, perhaps the last the game hears: keep what a shutdown
  // keeps, and play on.
  if (g.pf.input.SaveRequested()) {
    WriteScores(g);
    WriteConfig(g);
    NoteWhatTheFilesKeep(g);
  }
  KeepChanges(g);
  return g.quitRequested != 0;
}

bool RunFrame(Game& g) {
  Render(g);
  return RunFrameLogic(g);
}
