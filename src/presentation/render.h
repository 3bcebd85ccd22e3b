// One whole frame for the current mode, presented paced to the display.
#pragma once

struct Game;

void Render(Game& g);
void ShowHSTable(Game& g);
// Everything Render draws, without presenting (tests and screenshots read the canvas).
void ComposeFrame(Game& g);
