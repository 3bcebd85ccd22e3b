// The skill shot's prize: one falling capsule (`powerUp`) that glows and pays out when it
// touches the cannon.
#pragma once
#include <cstdint>
#include <memory>

struct Game;

struct bonus {
  int32_t x = 0;
  int32_t y = 0;
  int32_t kind = 0;  // 0 10000 points, 1 double shot, 2 triple shot, 3 extra life
  float glow = 0.0f;
  float glowStep = 0.0f;

  static std::unique_ptr<bonus> Create(int32_t x, int32_t y, int32_t kind);
  // May drop the capsule (caught or lost): the caller must not touch it afterwards.
  void Update(Game& g);
  void Draw(Game& g) const;
};

// The skill shot's arming step, run at the end of every shots' update.
void ArmSkillShot(Game& g);
