/*
 * Puts a game into one fixed, crowded state of play; calling it again on the same game rebuilds
 * the aliens, shots, bombs and explosions but keeps existing stars and messages.
 */
#include "busy_world.h"

#include "devices/sound.h"
#include "presentation/font.h"
#include "presentation/graphics.h"
#include "presentation/hud_message.h"
#include "presentation/star.h"
#include "shell/modes.h"

void MakeBusyPlayfield(Game& g) {
  g.gameMode = Playing;
  g.gamePause = 0;
  g.gameOver = 0;
  g.wave = 12;  // aimed bombs as well
  g.player.Reset(g);
  g.player.score = 123456;
  g.player.power = 2;
  g.alienList.Clear();
  g.shotList.Clear();
  g.bombList.Clear();
  g.explosionList.Clear();
  // Six rows of eight give the 48 that g.aliens is set to below; the last alien lands at 608, 416.
  for (int32_t r = 0; r < 6; ++r) {
    for (int32_t c = 0; c < 8; ++c) {
      g.alienList.Add(alien{160 + 64 * c, 96 + 64 * r, (r + c) % 4, 1 + (r * 8 + c) % 20,
                            (r + c) % 4 == 3 ? -1 : 1});
    }
  }
  g.aliens = 48;
  g.alienDir = 1;
  for (int32_t i = 0; i < 10; ++i) g.shotList.Add(bullet{200 + 60 * i, 700 - 50 * i, 0});
  g.shotCount = 10;
  for (int32_t i = 0; i < 20; ++i)
    g.bombList.Add(bomb{static_cast<float>(100 + 40 * i), i % 3 == 0 ? 0.25f : 0.0f, 300 + 20 * i});
  for (int32_t i = 0; i < 6; ++i)
    g.explosionList.Add(explosion{150 + 140 * i, 500, i % 2 ? 1 : 0, i, 12, i % 2});
  g.powerUp = bonus::Create(512, 400, 1);
  g.powerUp->glow = 0.3f;
  if (g.starList.empty()) star::CreateAll(g);
  // Counting from the current size keeps repeated calls from piling up messages: with three left,
  // one is created, at y 434.
  for (auto i = static_cast<int32_t>(g.hudList.size()); i < 4; ++i)
    hudMessage::Create(g, 512, 374 + 20 * i, "BONUS", 2);
}

TickWorld::TickWorld() {
  LoadAllImages(w.g);
  MeasureFont(w.g);
  LoadSounds(w.g);
  MakeBusyPlayfield(w.g);
}
