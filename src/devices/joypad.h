// The game's own input helper: forget pending presses of joypad buttons 1 and 2.
#pragma once

struct Game;

void EmptyJoy(Game& g);
