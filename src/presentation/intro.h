// The splash screens at start-up: the studio's logo while the pictures load, "presents", the
// game's name, joined by two cross-fades; Escape or Space skips the rest.
#pragma once
#include <string_view>

struct Game;

// The studio's address shown in the intro's footer.
inline constexpr std::string_view kStudioAddress = "www.pebbleyard.example";

void ShowFirstIntroScreen(Game& g);  // before the other pictures load
void RunIntro(Game& g);              // after they have loaded
