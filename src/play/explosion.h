// Explosions: a short animation where an alien (small, green, drifting) or the cannon (big,
// untinted, still) was destroyed. No effect on play.
#pragma once
#include <cstdint>

struct Game;

struct explosion {
  int32_t x = 0;
  int32_t y = 0;
  int32_t dx = 0;
  int32_t frame = 0;
  int32_t frameTimer = 0;
  int32_t big = 0;

  static void Create(Game& g, int32_t x, int32_t y, int32_t dx, int32_t big);
  static void UpdateAll(Game& g);
  static void DrawAll(Game& g);
  static void DeleteAll(Game& g);
};
