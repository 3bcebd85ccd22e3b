// The formation: 6 rows of 8 entering from one side, marching one pixel a tick, stepping down
// and turning at the screen's edges, animating, bombing, and dying to the cannon's shots.
#include "play/alien.h"

#include <cstdlib>
#include <string>

#include "devices/sound.h"
#include "platform/system/clock.h"
#include "play/bonus.h"
#include "play/collide.h"
#include "play/explosion.h"
#include "play/shots.h"
#include "presentation/graphics.h"
#include "presentation/hud_message.h"
#include "shell/game.h"

namespace {
constexpr int32_t kRows = 6;
constexpr int32_t kColumns = 8;
constexpr int32_t kSpacing = 64;
constexpr int32_t kLowestTop = 256;
constexpr int32_t kStepDown = 8;
constexpr int32_t kFrameTicks = 20;
constexpr int32_t kBonusTimeMs = 30000;

// The sideways step of a bomb dropped by alien a.
float BombStep(Game& g, const alien& a) {
  if (g.wave < 11) return 0.0f;
  if (!(g.wave > 200 || g.Rand(1, 200) < g.wave)) return 0.0f;
  // Half the height above the cannon is the number of ticks the bomb needs to get there.
  const int32_t ticks = (a.y - g.player.y) / 2;
  // Level with the cannon there is no way to aim: the bomb falls straight.
  if (ticks == 0) return 0.0f;
  return static_cast<float>(a.x - g.player.x) / static_cast<float>(ticks);
}

bool ShotHits(Game& g, const alien& a, const bullet& s) {
  // The cheap distance test first: the two pictures' half-sizes added together.
  return std::abs(a.x - s.x) < 21 && std::abs(a.y - s.y) < 25 &&
         Collide(g.images.imgAlien, a.x, a.y, a.frame, g.images.imgShot, s.x, s.y, 0);
}

void LosePowerUp(Game& g) {
  if (g.player.power > 0) fx::Play(g, g.fxPowerDown, 1.0f);
  g.player.power = 0;
}

// Alien a dies to shot s.
void Destroy(Game& g, alien& a, bullet& s) {
  const int32_t x = a.x;
  const int32_t y = a.y;
  explosion::Create(g, x, y, g.alienDir, 0);
  g.aliens -= 1;
  g.shotList.Remove(&s);
  g.player.score += g.wave * g.player.lives;
  g.shotCount -= 1;
  if (g.aliens == 1) {
    g.bonusWait = 1;
  } else if (g.aliens == 0) {
    // The last kill: a capsule if the skill shot still has attempts left.
    if (g.bonusAttempt > 0)
      g.powerUp = bonus::Create(x, y, g.bonusAttempt - 1);
    else
      LosePowerUp(g);
  }
  g.alienList.Remove(&a);
  fx::Play(g, g.fxAlien, 1.0f);
}

void UpdateOne(Game& g, alien& a, bool& edge) {
  a.x += g.alienDir;
  if ((g.alienDir < 0 && a.x < 16) || (g.alienDir > 0 && a.x > 1008)) edge = true;

  a.frameTimer -= 1;
  if (a.frameTimer == 0) {
    a.frameTimer = kFrameTicks;
    a.frame += a.frameStep;
    if (a.frame == 0 || a.frame == 3) a.frameStep = -a.frameStep;
  }

  // The fewer aliens are left, the more often each one bombs.
  if (g.Rand(1, g.aliens * 200) < g.wave / 50 + 2) bomb::Create(g, a.x, a.y + 8, BombStep(g, a));

  if (!g.shotList.exists()) return;
  bool hit = false;
  g.shotList.ForEach([&](bullet& s) {
    if (hit || !ShotHits(g, a, s)) return;
    hit = true;  // one shot per alien; any other shot flies on
    Destroy(g, a, s);
  });
}

// Moves the formation down a step; true when an alien has reached the cannon's line.
bool StepDown(Game& g) {
  bool invaded = false;
  g.alienList.ForEach([&](alien& a) {
    a.y += kStepDown;
    if (a.y >= g.player.y) invaded = true;
  });
  if (invaded) g.gameOver = 1;
  return invaded;
}

void CompleteWave(Game& g) {
  // The wave's wall-clock time; a clock that went back counts as an instant clear.
  int32_t elapsed = platform::MilliSecsSince(g.waveStartTime, g.MilliSecs());
  if (elapsed < 0) elapsed = 0;
  if (elapsed < kBonusTimeMs) {
    g.waveBonus = (kBonusTimeMs - elapsed) / 3;
    hudMessage::Create(g, 512, 374, "BONUS", 2);
    hudMessage::Create(g, 512, 394, std::to_string(g.waveBonus), 2);
    g.player.score += g.waveBonus;
    // Announce the capsule just released (an extra life goes unannounced).
    if (g.bonusAttempt == 1) {
      hudMessage::Create(g, 512, 444, "COLLECT 10000", 2);
      hudMessage::Create(g, 512, 464, "ACCURACY BONUS", 2);
    } else if (g.bonusAttempt == 2 || g.bonusAttempt == 3) {
      hudMessage::Create(g, 512, 444, "COLLECT POWER-UP", 2);
      hudMessage::Create(g, 512, 464, "FOR NEXT WAVE", 2);
    }
  } else {
    g.waveBonus = 0;
  }
  g.wave += 1;
  alien::CreateAll(g);
  // Every 20th wave brings a life, up to 10; a lost game (no lives) stays lost.
  if (g.wave % 20 == 0 && g.player.lives > 0 && g.player.lives < 10) {
    g.player.lives += 1;
    fx::Play(g, g.fxLife, 1.0f);
  }
}
}  // namespace

void alien::CreateAll(Game& g) {
  int32_t top = 64 + 8 * g.wave;
  const int32_t left = g.Rand(1, 20) < 10 ? -512 : 1088;
  if (top > kLowestTop) top = kLowestTop;
  g.alienList.Create();
  for (int32_t r = 0; r < kRows; ++r) {
    for (int32_t c = 0; c < kColumns; ++c) {
      alien a;
      a.x = left + kSpacing * c;
      a.y = top + kSpacing * r;
      a.frame = g.Rand(0, 3);
      a.frameTimer = g.Rand(1, kFrameTicks);
      a.frameStep = g.Rand(1, 2) == 1 ? -1 : 1;
      // At either end of the cycle the frame can only move one way.
      if (a.frame == 3) a.frameStep = -1;
      if (a.frame == 0) a.frameStep = 1;
      g.alienList.Add(a);
    }
  }
  // Entering from the right, the first tick finds the edge and turns the formation.
  g.alienDir = 1;
  g.aliens = kRows * kColumns;
  g.bonusAttempt = 0;
  g.bonusWait = 0;
  g.waveStartTime = g.MilliSecs();
}

void alien::UpdateAll(Game& g) {
  bool edge = false;
  g.alienList.ForEach([&](alien& a) { UpdateOne(g, a, edge); });
  bool invaded = false;
  if (edge) {
    // Once the game is lost the formation still turns but no longer comes down.
    if (g.gameOver == 0) invaded = StepDown(g);
    g.alienDir = -g.alienDir;
  }
  if (invaded) g.player.Kill(g);  // once, however many reached the line
  if (g.aliens == 0) CompleteWave(g);
}

void alien::DeleteAll(Game& g) { g.alienList.Clear(); }

void alien::DrawAll(Game& g) {
  g.alienList.ForEach([&](alien& a) {
    DrawImage(g, g.images.imgAlien, static_cast<float>(a.x), static_cast<float>(a.y), a.frame);
  });
}
