// The cannon's shots (`bullet`) and the aliens' bombs (`bomb`).
#pragma once
#include <cstdint>

struct Game;

struct bullet {
  int32_t x = 0;
  int32_t y = 0;
  int32_t dx = 0;  // sideways step while still low on the screen

  static void Create(Game& g, int32_t x, int32_t y, int32_t dx);
  static void UpdateAll(Game& g);
  static void DeleteAll(Game& g);
  static void DrawAll(Game& g);
};

struct bomb {
  float x = 0.0f;
  float dx = 0.0f;
  int32_t y = 0;

  static void Create(Game& g, int32_t x, int32_t y, float dx);
  static void UpdateAll(Game& g);
  static void DeleteAll(Game& g);
  static void DrawAll(Game& g);
};
