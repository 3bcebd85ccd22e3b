// The formation of 48 aliens: enters from one side, marches, steps down at the edges, animates,
// bombs, dies to shots; clearing it scores the wave and brings the next.
#pragma once
#include <cstdint>

struct Game;

struct alien {
  int32_t x = 0;
  int32_t y = 0;
  int32_t frame = 0;
  int32_t frameTimer = 0;
  int32_t frameStep = 0;

  static void CreateAll(Game& g);
  static void UpdateAll(Game& g);
  static void DeleteAll(Game& g);
  static void DrawAll(Game& g);
};
