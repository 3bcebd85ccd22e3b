// A playfield as busy as play gets, for the benchmarks: 48 aliens, 150 stars, 10 shots, 20
// bombs, 6 explosions at both scales, a capsule with its glow, 4 timed messages, the score bar.
#pragma once
#include "shell/game.h"

void MakeBusyPlayfield(Game& g);

// A game with every image, the font and the sounds loaded, and the busy playfield set up: what
// the tick and replay figures run on.
#include "support/test_world.h"

struct TickWorld {
  TickWorld();
  TestWorld w;
};
