// A game in progress for the tests of play: the cannon reset, a chosen wave, the real
// pictures loaded (collisions are pixel-exact), and helpers that place aliens and shots by
// hand without the side effects of creating them in play.
#pragma once
#include <string>
#include <vector>

#include "presentation/graphics.h"
#include "shell/modes.h"
#include "support/test_world.h"

struct PlayWorld : TestWorld {
  explicit PlayWorld(int32_t wave = 1, TestWorldOptions options = {}) : TestWorld(options) {
    g.gameMode = Playing;
    g.wave = wave;
    g.player.Reset(g);
    pictures = LoadAllImages(g);
    g.alienList.Create();
    g.shotList.Create();
    g.bombList.Create();
  }

  // Replaces the formation; aliens counts what is placed, marching right.
  void Formation(const std::vector<alien>& placed) {
    g.alienList.Clear();
    for (const alien& a : placed) g.alienList.Add(a);
    g.aliens = static_cast<int32_t>(placed.size());
    g.alienDir = 1;
  }
  // An alien that stays in frame 0 for a while.
  static alien At(int32_t x, int32_t y) { return alien{x, y, 0, 20, 1}; }

  // A shot in flight, without counting against the skill shot.
  bullet& Shot(int32_t x, int32_t y, int32_t dx = 0) {
    g.shotCount += 1;
    return g.shotList.Add(bullet{x, y, dx});
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    g.hudList.ForEach([&](hudMessage& m) { texts.push_back(m.text); });
    return texts;
  }

  bool pictures = false;
};
