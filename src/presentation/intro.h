// The splash screens at start-up: the studio's logo while the pictures load, "presents", the
// game's name, joined by two cross-fades; Escape or Space skips the rest.
#pragma once
#include <memory>
#include <string_view>

struct Game;
namespace platform {
struct Image;
}

// The studio's address shown in the intro's footer.
inline constexpr std::string_view kStudioAddress = "www.pebbleyard.example";

void ShowFirstIntroScreen(Game& g);  // before the other pictures load
void RunIntro(Game& g);              // after they have loaded

// One frame of a cross-fade at fade value `a` (1: the outgoing picture alone, 0: the incoming
// one), drawn and not shown: the incoming picture at alpha 1 - a, the outgoing one over it at
// alpha a, then the footer at alpha 1.
void DrawCrossFade(Game& g, const std::unique_ptr<platform::Image>& incoming,
                   const std::unique_ptr<platform::Image>& outgoing, double a);
