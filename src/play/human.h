// The player's cannon: moves along the bottom line, fires upward, is destroyed by bombs or an
// invading formation. One record, `player`, reused for every game.
#pragma once
#include <cstdint>

struct Game;

struct human {
  int32_t x = 0;
  int32_t y = 0;
  int32_t score = 0;
  int32_t lives = 0;
  int32_t shield = 0;   // ticks of invulnerability left
  int32_t respawn = 0;  // ticks hidden and frozen after a loss
  int32_t power = 0;    // 0 single shot, 1 double, 2 triple

  void Reset(Game& g);
  void Update(Game& g);
  void Kill(Game& g);
  void Draw(Game& g) const;
};
