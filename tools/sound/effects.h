// The seven sound effects: each one's file, format and length, and its synthesis.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace snd {

struct Effect {
  std::string file;  // under sfx/
  int32_t rate;
  int32_t bits;
  int32_t frames;
  std::vector<double> (*make)(const Effect& self);
};

// In the order the game loads them.
const std::vector<Effect>& Effects();

}  // namespace snd
