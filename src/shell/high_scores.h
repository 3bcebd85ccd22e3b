// The ten-row high-score table: defaults, the score test with insertion, the name entry.
#pragma once
#include <cstdint>

struct Game;

void DefaultHighScores(Game& g);
// True when the score entered the table (hiPos is then its row, with an empty name).
bool EnterHighScore(Game& g, int32_t score);
// One tick of typing; true when Enter finished the entry.
bool NameEntryStep(Game& g);
