// STUB: the play code replaces this file (human, alien, shots, bonus, explosion).
#include "shell/game.h"
// Dropping the capsule here keeps a prize still falling in one game from being caught in the next.
void human::Reset(Game& g) { x = 512; y = 720; score = 0; lives = 3; shield = 0; respawn = 0; power = 0; g.powerUp.reset(); }
void human::Update(Game&) {}
void human::Kill(Game&) {}
void human::Draw(Game&) const {}
// Calls Create on the list but adds no alien to it.
void alien::CreateAll(Game& g) { g.alienList.Create(); }
void alien::UpdateAll(Game&) {}
void alien::DeleteAll(Game& g) { g.alienList.Clear(); }
void alien::DrawAll(Game&) {}
// Adds no shot and leaves shotCount alone, so list and count stay in step.
void bullet::Create(Game&, int32_t, int32_t, int32_t) {}
void bullet::UpdateAll(Game&) {}
// The count is kept apart from the list, so both must be emptied together; ArmSkillShot in
// bonus.cpp arms only at a count of 0.
void bullet::DeleteAll(Game& g) { g.shotList.Clear(); g.shotCount = 0; }
void bullet::DrawAll(Game&) {}
void bomb::Create(Game&, int32_t, int32_t, float) {}
void bomb::UpdateAll(Game&) {}
void bomb::DeleteAll(Game& g) { g.bombList.Clear(); }
void bomb::DrawAll(Game&) {}
// The caller owns the capsule, as g.powerUp is not set here; glow keeps its default 0, so the step
// starts out positive.
std::unique_ptr<bonus> bonus::Create(int32_t x, int32_t y, int32_t kind) { auto b = std::make_unique<bonus>(); b->x = x; b->y = y; b->kind = kind; b->glowStep = 0.02f; return b; }
void bonus::Update(Game&) {}
void bonus::Draw(Game&) const {}
void ArmSkillShot(Game&) {}
void explosion::Create(Game&, int32_t, int32_t, int32_t, int32_t) {}
void explosion::UpdateAll(Game&) {}
void explosion::DrawAll(Game&) {}
void explosion::DeleteAll(Game& g) { g.explosionList.Clear(); }
