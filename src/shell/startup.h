// Start-up in its fixed order and the orderly shutdown.
#pragma once
#include <cstdint>

struct Game;

void RegisterAssets(Game& g);
int32_t ChooseDepth(Game& g);
int32_t GetHertz(Game& g, int32_t requested);
// Everything before the frame loop, in its fixed order: from registering the embedded files
// to reading the clock that the logic starts from.
void StartUp(Game& g);
// Writes both files and stops the music; does not exit (main does).
void ShutDown(Game& g);
// Runs the whole program; returns the exit status.
int RunGame(Game& g);
