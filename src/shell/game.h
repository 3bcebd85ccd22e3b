// The whole state of a run in one place: every global of the game, under its own name. A test
// makes a fresh Game over a platform of its own; nothing else in the game keeps state.
#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "devices/sound.h"
#include "platform/platform.h"
#include "play/alien.h"
#include "play/bonus.h"
#include "play/explosion.h"
#include "play/human.h"
#include "play/shots.h"
#include "presentation/graphics.h"
#include "presentation/hud_message.h"
#include "presentation/star.h"
#include "shell/high_scores.h"
#include "shell/object_list.h"
#include "shell/random.h"

struct Game {
  explicit Game(platform::Platform& platform) : pf(platform) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  platform::Platform& pf;
  Random rnd;
  int32_t Rand(int32_t a, int32_t b) { return rnd.Rand(a, b); }
  int32_t MilliSecs() const { return pf.clock.MilliSecs(); }

  // Start-up and shutdown
  int32_t scrDepth = 32;
  int32_t musicOn = 1;
  int32_t joypadEnable = 0;
  int32_t joypadCount = 0;
  int32_t quitRequested = 0;
  // What the two files hold as this run last read or wrote them, where the game keeps each
  // change as it is made (the browser: frame_loop.cpp).
  struct Kept {
    int32_t musicOn = 0, joypadEnable = 0;
    std::array<int32_t, 10> hiScores{};
    std::array<std::string, 10> hiNames{};
    bool operator==(const Kept&) const = default;
  };
  Kept kept;

  // Frame loop
  int32_t systemTime = 0;
  int32_t gameTime = 0;
  int32_t logicCount = 0;
  int32_t lastClockReading = INT32_MIN;  // the clock after the last frame's ticks

  // Modes
  int32_t gameMode = 0;
  int32_t gamePause = 0;
  int32_t gameOver = 0;
  int32_t wave = 0;

  // High scores
  std::array<int32_t, 10> hiScores{};
  std::array<std::string, 10> hiNames{};
  int32_t hiPos = -1;
  // Which of this run's entries made each row, numbered from 1 as they are made (0: a row the
  // run found), and how many it made; and the table as this run last read or saved "scores"
  // (none before it is read). A save merges this run's entries into what another copy of the
  // game saved meanwhile.
  std::array<int32_t, 10> hiEntry{};
  int32_t hiEntries = 0;
  std::optional<HighScoreRows> hiFile;

  // Play
  human player;
  int32_t fireDelay = 0;
  int32_t aliens = 0;
  int32_t alienDir = 1;
  int32_t waveStartTime = 0;
  int32_t waveBonus = 0;
  int32_t shotCount = 0;
  int32_t bonusWait = 0;
  int32_t bonusAttempt = 0;
  std::unique_ptr<bonus> powerUp;
  ObjectList<alien> alienList;
  ObjectList<bullet> shotList;
  ObjectList<bomb> bombList;
  ObjectList<explosion> explosionList;

  // Presentation
  Images images;
  std::array<int32_t, 40> fontWidth{};
  ObjectList<star> starList;
  ObjectList<hudMessage> hudList;

  // Sound
  platform::SoundHandle fxFire, fxDead, fxAlien, fxLife, fxPowerUp, fxPowerDown, fxBonus, music;
  ObjectList<fx> fxList;
  fx musicChannel;
};
