// The star field: three layers of 50 dots whose speed grows with their size, for depth.
#include "presentation/star.h"

#include "platform/display/canvas.h"
#include "presentation/graphics.h"
#include "shell/game.h"

namespace {
constexpr int32_t kStars = 150;
constexpr int32_t kPerLayer = 50;
constexpr float kBottom = platform::kCanvasHeight;
constexpr float kTop = -8.0f;  // an 8 x 8 dot centred here is wholly above the screen
}  // namespace

void star::CreateAll(Game& g) {
  g.starList.Create();
  for (int32_t i = 0; i < kStars; ++i) {
    star s;
    s.x = g.Rand(0, platform::kCanvasWidth);  // x is drawn before y
    s.y = static_cast<float>(g.Rand(0, platform::kCanvasHeight));
    s.layer = i / kPerLayer + 1;
    g.starList.Add(s);
  }
}

void star::UpdateAll(Game& g) {
  g.starList.ForEach([&](star& s) {
    s.y += static_cast<float>(s.layer) / 10.0f;
    if (s.y > kBottom) {
      s.y = kTop;
      s.x = g.Rand(0, platform::kCanvasWidth);
    }
  });
}

void star::DrawAll(Game& g) {
  // At the fractional y: the dots are filtered, so they glide rather than step.
  g.starList.ForEach(
      [&](star& s) { DrawImage(g, g.images.imgStars, static_cast<float>(s.x), s.y, s.layer - 1); });
}
