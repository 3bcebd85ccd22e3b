// The splash screens: the studio's logo while the pictures load, then "presents" and the
// game's name, joined by cross-fades. Escape or Space at any check skips the rest.
#include "presentation/intro.h"

#include <algorithm>
#include <cstdint>

#include "devices/keys.h"
#include "platform/display/canvas.h"
#include "platform/system/clock.h"
#include "presentation/graphics.h"
#include "shell/game.h"

namespace {

constexpr float kCentreX = platform::kCanvasWidth / 2;
constexpr float kCentreY = platform::kCanvasHeight / 2;
constexpr std::string_view kVersion = "v1.01";

// The address and version along the bottom edge, in the built-in text font.
void DrawFooter(Game& g) {
  platform::Draw& draw = g.pf.draw;
  draw.DrawText(kStudioAddress, 0.0f, 752.0f);
  draw.DrawText(kVersion,
                static_cast<float>(platform::kCanvasWidth - platform::Draw::TextWidth(kVersion)),
                752.0f);
}

// Escape is asked first; Space only when Escape was not hit. A quit request from the system
// (the window closed) ends the intro too, so the game can shut down at its first frame.
bool SkipPressed(Game& g) {
  return g.pf.input.KeyHit(key::Escape) != 0 || g.pf.input.KeyHit(key::Space) != 0 ||
         g.pf.input.QuitRequested();
}

// Polls until a skip or more than `ms` have passed; true when skipped. Between polls it sleeps
// until the system has an event or the next slice is due, so the seconds of a picture on show
// cost no processor time.
bool Wait(Game& g, int32_t ms) {
  const int32_t start = g.MilliSecs();
  for (;;) {
    if (SkipPressed(g)) return true;
    // The last poll comes after the time is up, as the wait's very end.
    const int32_t waited = platform::MilliSecsSince(start, g.MilliSecs());
    if (waited > ms) return false;
    g.pf.input.AwaitEvent(std::min(platform::Input::kWaitSliceMs, ms + 1 - waited));
  }
}

}  // namespace

void DrawCrossFade(Game& g, const std::unique_ptr<platform::Image>& incoming,
                   const std::unique_ptr<platform::Image>& outgoing, double a) {
  platform::Draw& draw = g.pf.draw;
  draw.Cls();
  draw.SetAlpha(static_cast<float>(1.0 - a));
  DrawImage(g, incoming, kCentreX, kCentreY, 0);
  draw.SetAlpha(static_cast<float>(a));
  DrawImage(g, outgoing, kCentreX, kCentreY, 0);
  draw.SetAlpha(1.0f);
  DrawFooter(g);
}

namespace {

// The outgoing picture lies over the incoming one and fades out while the other fades in.
// The step is single precision and `a` double, which makes 101 frames, the last with `a` a
// hair above 0. True when skipped.
bool CrossFade(Game& g, const std::unique_ptr<platform::Image>& incoming,
               const std::unique_ptr<platform::Image>& outgoing) {
  constexpr float kStep = 0.01f;
  double a = 1.0;
  bool skipped = false;
  do {
    DrawCrossFade(g, incoming, outgoing, a);
    g.pf.display.Flip(0);
    a -= kStep;
    skipped = SkipPressed(g);
    g.pf.clock.Delay(10);
  } while (!skipped && a > 0.0);
  return skipped;
}

}  // namespace

void ShowFirstIntroScreen(Game& g) {
  g.pf.draw.Cls();
  DrawImage(g, g.images.imgLogoLge, kCentreX, kCentreY, 0);
  DrawFooter(g);
  g.pf.display.Flip(-1);
}

void RunIntro(Game& g) {
  Images& im = g.images;
  // Presses made while the pictures loaded skip nothing.
  g.pf.input.FlushKeys();
  if (Wait(g, 5000)) return;
  if (CrossFade(g, im.imgPresents, im.imgLogoLge)) return;
  if (Wait(g, 2000)) return;
  if (CrossFade(g, im.imgLoadTitle, im.imgPresents)) return;
  Wait(g, 5000);
}
