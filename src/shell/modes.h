// The mode logic run in every tick: title, playing (with pause), game over, name entry.
#pragma once
#include <cstdint>

struct Game;

enum GameMode : int32_t { Title = 0, Playing = 1, GameOver = 2, NameEntry = 3 };

void ModeLogic(Game& g);
