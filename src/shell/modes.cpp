// The mode logic of every tick: the title screen, a game with its pause, the game-over
// countdown and the typing of a name into the table. Every change of mode, every pause and
// every resume forgets the presses made before it.
#include "shell/modes.h"

#include "devices/joypad.h"
#include "devices/keys.h"
#include "shell/game.h"
#include "shell/high_scores.h"

namespace {
constexpr int32_t kCountdown = 750;
constexpr int32_t kSkipBelow = 600;  // Space ends the countdown only once it is below this

int32_t Toggle(int32_t flag) { return flag == 0 ? 1 : 0; }

void Forget(Game& g) {
  g.pf.input.FlushKeys();
  EmptyJoy(g);
}

bool StartPressed(Game& g) {
  platform::Input& in = g.pf.input;
  if (in.KeyHit(key::Space) != 0) return true;
  return g.joypadEnable != 0 && (in.JoyHit(0, 0) != 0 || in.JoyHit(1, 0) != 0);
}

void TitleTick(Game& g) {
  platform::Input& in = g.pf.input;
  if (StartPressed(g)) {
    // Nothing runs while Space is held; a window closed meanwhile still gets out.
    while (in.KeyDown(key::Space) != 0 && !in.QuitRequested())
      in.AwaitEvent(platform::Input::kWaitSliceMs);
    g.gameMode = Playing;
    g.gameOver = 0;
    g.wave = 1;
    g.player.Reset(g);
    alien::CreateAll(g);
    Forget(g);
  } else if (in.KeyHit(key::Escape) != 0) {
    g.quitRequested = 1;
  } else if (in.KeyHit(key::M) != 0) {
    g.musicOn = Toggle(g.musicOn);
    if (g.musicOn != 0)
      g.pf.audio.ResumeChannel(g.musicChannel.channel);
    else
      g.pf.audio.PauseChannel(g.musicChannel.channel);
  } else if (in.KeyHit(key::J) != 0) {
    if (g.joypadCount != 0) g.joypadEnable = Toggle(g.joypadEnable);
  }
}

// The objects that play on in a game and in its countdown, in their order within a tick.
void UpdateField(Game& g) {
  bullet::UpdateAll(g);
  alien::UpdateAll(g);
  bomb::UpdateAll(g);
  explosion::UpdateAll(g);
  if (g.powerUp) g.powerUp->Update(g);
}

void PlayingTick(Game& g) {
  platform::Input& in = g.pf.input;
  if (g.gamePause != 0) {
    if (in.KeyHit(key::Escape) != 0 || in.KeyHit(key::P) != 0 || in.KeyHit(key::Space) != 0) {
      Forget(g);
      // The time spent paused is not caught up.
      g.gameTime = g.MilliSecs();
      g.gamePause = 0;
    }
    return;
  }
  g.player.Update(g);
  UpdateField(g);
  if (g.gameOver != 0 || in.KeyHit(key::Escape) != 0) {
    g.gameMode = GameOver;
    g.gameOver = kCountdown;
    g.player.lives = 0;
    Forget(g);
  } else if (in.KeyDown(key::P) != 0 || in.KeyDown(key::LeftAlt) != 0) {
    g.gamePause = 1;
    // Wait for P to come up; left Alt, or a window closed, ends the wait at once.
    while (in.KeyDown(key::P) != 0 && in.KeyDown(key::LeftAlt) == 0 && !in.QuitRequested())
      in.AwaitEvent(platform::Input::kWaitSliceMs);
    Forget(g);
  }
}

void GameOverTick(Game& g) {
  g.gameOver -= 1;
  // Asked in every tick, so an early press is used up rather than kept for later.
  const bool skip = g.pf.input.KeyHit(key::Space) != 0;
  if (skip && g.gameOver < kSkipBelow) g.gameOver = 0;
  if (g.gameOver > 0) {
    UpdateField(g);  // the game's objects play on without the cannon
    return;
  }
  g.gameOver = 0;
  bullet::DeleteAll(g);
  alien::DeleteAll(g);
  bomb::DeleteAll(g);
  explosion::DeleteAll(g);
  g.powerUp.reset();
  Forget(g);
  g.gameMode = EnterHighScore(g, g.player.score) ? NameEntry : Title;
}

void NameEntryTick(Game& g) {
  if (!NameEntryStep(g)) return;
  g.gameMode = Title;
  g.pf.input.FlushKeys();  // the joypad's presses are kept here
}
}  // namespace

void ModeLogic(Game& g) {
  switch (g.gameMode) {
    case Title:
      TitleTick(g);
      break;
    case Playing:
      PlayingTick(g);
      break;
    case GameOver:
      GameOverTick(g);
      break;
    case NameEntry:
      NameEntryTick(g);
      break;
    default:
      break;
  }
}
