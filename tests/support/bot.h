// What the test players steer the cannon to, from the game's own state: the soak player and
// the whole-game test share these, so both aim and dodge the same way.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "shell/game.h"

namespace bot {

inline constexpr int32_t kNowhere = std::numeric_limits<int32_t>::max();

// Of the places `where` gives for the objects of a list, the one nearest the cannon.
template <typename List, typename Where>
int32_t Nearest(const Game& g, const List& list, Where where) {
  const int32_t x = g.player.x;
  int32_t best = kNowhere;
  list.ForEach([&](const auto& object) {
    const int32_t at = where(object);
    if (at != kNowhere && (best == kNowhere || std::abs(at - x) < std::abs(best - x))) best = at;
  });
  return best;
}

// Where an alien will be when a shot from the muzzle (y 703, 3 px a tick) gets to its row: of
// those the cannon can reach, the nearest.
inline int32_t Aim(const Game& g) {
  return Nearest(g, g.alienList, [&](const alien& a) {
    const int32_t ahead = a.x + g.alienDir * ((703 - a.y) / 3);
    return ahead < 32 || ahead > 992 ? kNowhere : ahead;
  });
}

// Under a bomb still above the cannon: the nearest one.
inline int32_t UnderABomb(const Game& g) {
  return Nearest(g, g.bombList,
                 [](const bomb& b) { return b.y < 700 ? static_cast<int32_t>(b.x) : kNowhere; });
}

// Under the lowest bomb still above the cannon: the one that lands first.
inline int32_t UnderTheLowestBomb(const Game& g) {
  int32_t best = kNowhere, lowest = -1;
  g.bombList.ForEach([&](const bomb& b) {
    if (b.y < 700 && b.y > lowest) {
      lowest = b.y;
      best = static_cast<int32_t>(b.x);
    }
  });
  return best;
}

// The cannon's way to `target`: -1, 0 or +1, still within 2 px of it; -2 or +2 (two keys held)
// when `hurry` and more than 40 px away.
inline int32_t Toward(const Game& g, int32_t target, bool hurry) {
  const int32_t x = g.player.x;
  if (target == kNowhere || std::abs(target - x) <= 2) return 0;
  const int32_t way = target > x ? 1 : -1;
  return hurry && std::abs(target - x) > 40 ? 2 * way : way;
}

}  // namespace bot
