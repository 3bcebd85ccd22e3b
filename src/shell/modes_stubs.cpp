// STUB: the mode logic and the high-score table replace this file.
#include "shell/game.h"
#include "shell/high_scores.h"
#include "shell/modes.h"
void ModeLogic(Game& g) { if (g.gameMode == Title && g.pf.input.KeyHit(27)) g.quitRequested = 1; }
void DefaultHighScores(Game& g) { for (int i = 0; i < 10; ++i) { g.hiScores[i] = 1000000 - 100000 * i; g.hiNames[i] = "ZELMARK"; } }
bool EnterHighScore(Game&, int32_t) { return false; }
bool NameEntryStep(Game&) { return true; }
