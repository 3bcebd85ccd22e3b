// The player's cannon: movement with two keys per side or the joypad's stick, held fire with
// its re-arming, the loss of a life and the respawn with its shield.
#include "play/human.h"

#include "devices/keys.h"
#include "devices/sound.h"
#include "play/explosion.h"
#include "play/shots.h"
#include "presentation/graphics.h"
#include "shell/game.h"

namespace {
constexpr int32_t kLeftEdge = 32;
constexpr int32_t kRightEdge = 992;
constexpr int32_t kMuzzle = 17;  // shots start this far above the cannon's centre
constexpr int32_t kRefire = 75;  // ticks counted down between shots while fire is held
constexpr int32_t kShieldTicks = 375;
constexpr int32_t kRespawnTicks = 75;
constexpr float kDeadZone = 0.05f;

int32_t Direction(Game& g) {
  platform::Input& in = g.pf.input;
  if (g.joypadEnable == 0)
    return in.KeyDown(key::Right) + in.KeyDown(key::X) - in.KeyDown(key::Left) - in.KeyDown(key::Z);
  // The stick never gives more than one step; its second reading is taken afresh.
  if (in.JoyX(0) <= -kDeadZone) return -1;
  return in.JoyX(0) >= kDeadZone ? 1 : 0;
}

bool FireHeld(Game& g) {
  platform::Input& in = g.pf.input;
  if (g.joypadEnable == 0) return in.KeyDown(key::Space) != 0;
  return in.JoyDown(0, 0) != 0 || in.JoyDown(1, 0) != 0;
}
}  // namespace

void human::Reset(Game& g) {
  x = 512;
  y = 720;
  score = 0;
  lives = 3;
  shield = 0;
  respawn = 0;
  power = 0;
  g.powerUp.reset();
}

void human::Update(Game& g) {
  // Hidden after a loss: frozen, and neither the shield nor the trigger counts down.
  if (respawn != 0) {
    respawn -= 1;
    return;
  }
  x += 2 * Direction(g);
  if (x < kLeftEdge)
    x = kLeftEdge;
  else if (x > kRightEdge)
    x = kRightEdge;

  if (!FireHeld(g)) {
    g.fireDelay = 0;  // a released trigger fires again at once
  } else if (g.fireDelay != 0) {
    g.fireDelay -= 1;
  } else {
    if (power == 0 || power == 2) bullet::Create(g, x, y - kMuzzle, 0);
    if (power > 0) {
      bullet::Create(g, x, y - kMuzzle, -1);
      bullet::Create(g, x, y - kMuzzle, 1);
    }
    fx::Play(g, g.fxFire, 1.0f);
    g.fireDelay = kRefire;
  }
  if (shield != 0) shield -= 1;
}

void human::Kill(Game& g) {
  lives -= 1;
  explosion::Create(g, x, y, 0, 1);
  fx::Play(g, g.fxDead, 1.0f);
  if (lives <= 0) {
    g.gameOver = 1;  // the mode logic ends the game at the end of this tick
    return;
  }
  x = 512;
  shield = kShieldTicks;
  respawn = kRespawnTicks;
  power = 0;
}

void human::Draw(Game& g) const {
  platform::Draw& draw = g.pf.draw;
  // Translucent while shielded, fading in over the shield's last 100 ticks.
  if (shield != 0) draw.SetAlpha(shield <= 100 ? 1.0f - static_cast<float>(shield) / 200.0f : 0.5f);
  DrawImage(g, g.images.imgPlayer, static_cast<float>(x), static_cast<float>(y), 0);
  if (shield != 0) draw.SetAlpha(1.0f);
}
