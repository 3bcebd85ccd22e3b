// Explosions: ten frames of twelve ticks each; an alien's drifts on the way its formation was
// moving, the cannon's stays put.
#include "play/explosion.h"

#include "presentation/graphics.h"
#include "shell/game.h"

namespace {
constexpr int32_t kFrameTicks = 12;
constexpr int32_t kFrames = 10;
}  // namespace

void explosion::Create(Game& g, int32_t x, int32_t y, int32_t dx, int32_t big) {
  explosion e;
  e.x = x;
  e.y = y;
  e.dx = dx;
  e.frame = 0;
  e.frameTimer = kFrameTicks;
  e.big = big;
  g.explosionList.Add(e);
}

void explosion::UpdateAll(Game& g) {
  if (!g.explosionList.exists()) return;
  g.explosionList.ForEach([&](explosion& e) {
    e.frameTimer -= 1;
    e.x += e.dx;
    if (e.frameTimer != 0) return;
    e.frameTimer = kFrameTicks;
    e.frame += 1;
    if (e.frame == kFrames) g.explosionList.Remove(&e);
  });
}

void explosion::DrawAll(Game& g) {
  platform::Draw& draw = g.pf.draw;
  if (g.explosionList.exists()) {
    g.explosionList.ForEach([&](explosion& e) {
      if (e.big == 0) {
        draw.SetScale(1.5f, 1.5f);
        draw.SetColor(100, 255, 100);
      } else {
        draw.SetScale(2.5f, 2.5f);
        draw.SetColor(255, 255, 255);
      }
      DrawImage(g, g.images.imgExplosion, static_cast<float>(e.x), static_cast<float>(e.y),
                e.frame);
    });
    draw.SetAlpha(1.0f);
  }
  // Whatever is drawn next is unscaled and untinted.
  draw.SetScale(1.0f, 1.0f);
  draw.SetColor(255, 255, 255);
}

void explosion::DeleteAll(Game& g) {
  if (g.explosionList.exists()) g.explosionList.Clear();
}
