// Timed messages: a centred text in the bitmap font, shown for some seconds on the millisecond
// clock and faded over its last 500 ms.
#pragma once
#include <cstdint>
#include <string>

struct Game;

struct hudMessage {
  int32_t x = 0;
  int32_t y = 0;
  std::string text;
  int32_t startTime = 0;
  int32_t duration = 0;

  static void Create(Game& g, int32_t x, int32_t y, std::string text, int32_t seconds);
  static void UpdateAll(Game& g);
  static void DrawAll(Game& g);
};
