// The skill shot and its prize: arming once the last alien stands alone and no shot is in
// flight, and the falling, glowing capsule that pays out when it touches the cannon.
#include "play/bonus.h"

#include "devices/sound.h"
#include "play/collide.h"
#include "presentation/graphics.h"
#include "presentation/hud_message.h"
#include "shell/game.h"

namespace {
constexpr int32_t kLostBelow = 784;
constexpr float kGlowStep = 0.02f;
constexpr float kGlowTop = 0.6f;

void GivePrize(Game& g, int32_t kind, int32_t x) {
  human& p = g.player;
  const int32_t y = p.y - 24;
  switch (kind) {
    case 0:
      p.score += 10000;
      hudMessage::Create(g, x, y, "10000", 2);
      fx::Play(g, g.fxBonus, 0.4f);
      break;
    case 1:
    case 2:
      p.power = kind;
      p.score += 5000;
      hudMessage::Create(g, x, y, "5000", 2);
      fx::Play(g, g.fxPowerUp, 1.0f);
      break;
    case 3:
      // A lost game (no lives left) is not brought back by a capsule still falling.
      if (p.lives <= 0) break;
      p.lives += 1;
      hudMessage::Create(g, x, y, "1 UP", 2);
      fx::Play(g, g.fxLife, 1.0f);
      break;
    default:
      break;
  }
}
}  // namespace

std::unique_ptr<bonus> bonus::Create(int32_t x, int32_t y, int32_t kind) {
  auto b = std::make_unique<bonus>();
  b->x = x;
  b->y = y;
  b->kind = kind;
  b->glow = 0.0f;
  b->glowStep = kGlowStep;
  return b;
}

void bonus::Update(Game& g) {
  y += 1;
  glow += glowStep;
  if (glow <= 0.0f || glow > kGlowTop) glowStep = -glowStep;
  if (y > kLostBelow) {
    g.powerUp.reset();  // this capsule is gone: touch nothing of it from here on
    return;
  }
  // Only the pictures decide: a shielded or hidden cannon catches too.
  const human& p = g.player;
  if (!Collide(g.images.imgPlayer, p.x, p.y, 0, g.images.imgBonus, x, y, kind)) return;
  const int32_t caughtKind = kind;
  const int32_t caughtX = x;
  g.powerUp.reset();
  GivePrize(g, caughtKind, caughtX);
}

void bonus::Draw(Game& g) const {
  const float px = static_cast<float>(x);
  const float py = static_cast<float>(y);
  DrawImage(g, g.images.imgBonus, px, py, kind);
  g.pf.draw.SetAlpha(glow);
  DrawImage(g, g.images.imgBonusMasks, px, py, kind);
  g.pf.draw.SetAlpha(1.0f);
}

void ArmSkillShot(Game& g) {
  if (g.bonusWait == 0 || g.shotCount != 0) return;
  g.bonusWait = 0;
  // The skill shot is always a single centre shot.
  if (g.player.power > 0) fx::Play(g, g.fxPowerDown, 1.0f);
  g.player.power = 0;
  if (g.wave < 20)
    g.bonusAttempt = 2;
  else if (g.wave < 40)
    g.bonusAttempt = 3;
  else
    g.bonusAttempt = g.player.lives == 1 ? 5 : 4;
}
