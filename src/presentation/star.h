// The star field: 150 dots in three layers drifting down over the background.
#pragma once
#include <cstdint>

struct Game;

struct star {
  int32_t x = 0;
  float y = 0.0f;
  int32_t layer = 1;

  static void CreateAll(Game& g);
  static void UpdateAll(Game& g);
  static void DrawAll(Game& g);
};
