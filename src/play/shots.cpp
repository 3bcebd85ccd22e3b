// The cannon's shots, flying up (side shots spread out while low), and the aliens' bombs,
// falling straight or at a slant and testing themselves against the cannon.
#include "play/shots.h"

#include "play/bonus.h"
#include "play/collide.h"
#include "presentation/graphics.h"
#include "shell/game.h"

namespace {
constexpr int32_t kShotSpeed = 3;
constexpr int32_t kSpreadBelow = 640;  // side shots drift sideways while still below this line
constexpr int32_t kShotGone = -3;
constexpr int32_t kBombSpeed = 2;
constexpr int32_t kBombGone = 770;
}  // namespace

void bullet::Create(Game& g, int32_t x, int32_t y, int32_t dx) {
  g.shotList.Add(bullet{x, y, dx});
  g.shotCount += 1;
  // Every shot fired counts against the skill shot.
  if (g.bonusAttempt > 0) g.bonusAttempt -= 1;
}

void bullet::UpdateAll(Game& g) {
  if (!g.shotList.exists()) return;
  g.shotList.ForEach([&](bullet& s) {
    s.y -= kShotSpeed;
    if (s.y > kSpreadBelow) s.x += s.dx;
    if (s.y < kShotGone) {
      g.shotList.Remove(&s);
      g.shotCount -= 1;
    }
  });
  ArmSkillShot(g);
}

void bullet::DeleteAll(Game& g) {
  if (g.shotList.exists()) g.shotList.Clear();
  g.shotCount = 0;
}

void bullet::DrawAll(Game& g) {
  if (!g.shotList.exists()) return;
  g.shotList.ForEach([&](bullet& s) {
    DrawImage(g, g.images.imgShot, static_cast<float>(s.x), static_cast<float>(s.y), 0);
  });
}

void bomb::Create(Game& g, int32_t x, int32_t y, float dx) {
  bomb b;
  b.x = static_cast<float>(x);
  b.y = y;
  if (dx > 1.0f)
    b.dx = 1.0f;
  else if (dx < -1.0f)
    b.dx = -1.0f;
  else if (dx == dx)
    b.dx = dx;
  // A step that is no number at all falls straight down (b.dx stays 0).
  g.bombList.Add(b);
}

void bomb::UpdateAll(Game& g) {
  if (!g.bombList.exists()) return;
  human& p = g.player;
  g.bombList.ForEach([&](bomb& b) {
    b.x += b.dx;
    b.y += kBombSpeed;
    if (b.y > kBombGone) {
      g.bombList.Remove(&b);
      return;
    }
    // Shielded (also while hidden after a loss) or out of lives, the cannon lets bombs by.
    if (p.shield != 0 || p.lives <= 0) return;
    if (Collide(g.images.imgBomb, static_cast<int32_t>(b.x), b.y, 0, g.images.imgPlayer, p.x, p.y,
                0)) {
      p.Kill(g);
      g.bombList.Remove(&b);
    }
  });
}

void bomb::DeleteAll(Game& g) {
  if (g.bombList.exists()) g.bombList.Clear();
}

void bomb::DrawAll(Game& g) {
  if (!g.bombList.exists()) return;
  g.bombList.ForEach(
      [&](bomb& b) { DrawImage(g, g.images.imgBomb, b.x, static_cast<float>(b.y), 0); });
}
