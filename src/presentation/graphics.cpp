// Loading the 17 pictures at start-up, with the intro's screens around the loading.
#include "presentation/graphics.h"

#include <array>
#include <string_view>

#include "platform/fatal.h"
#include "presentation/intro.h"
#include "shell/game.h"

namespace {

using ImageSlot = std::unique_ptr<platform::Image> Images::*;

struct ImageEntry {
  ImageSlot slot;
  std::string_view path;
  int32_t cellW;  // 0: a single image of the picture's size
  int32_t cellH;
  int32_t count;
  int32_t flags;
  bool centre;  // centre handle; otherwise the top left corner
};

constexpr ImageEntry kLogo{&Images::imgLogoLge, "incbin::gfx/logo_lge.png", 0, 0, 0, -1, true};

// The rest in loading order. The font is the one picture drawn unfiltered (9: masked, no filter).
constexpr std::array<ImageEntry, 16> kPictures{{
    {&Images::imgPlayer, "incbin::gfx/ship.png", 0, 0, 0, -1, true},
    {&Images::imgLife, "incbin::gfx/life.png", 0, 0, 0, -1, false},
    {&Images::imgAlien, "incbin::gfx/alien.png", 32, 32, 4, -1, true},
    {&Images::imgBomb, "incbin::gfx/bomb.png", 0, 0, 0, -1, true},
    {&Images::imgShot, "incbin::gfx/bullet.png", 0, 0, 0, -1, true},
    {&Images::imgDigits, "incbin::gfx/digits.png", 32, 32, 10, -1, false},
    {&Images::imgFont, "incbin::gfx/font.png", 24, 16, 40, 9, false},
    {&Images::imgStars, "incbin::gfx/stars.png", 8, 8, 3, -1, true},
    {&Images::imgExplosion, "incbin::gfx/explosion.png", 32, 32, 10, -1, true},
    {&Images::imgTitle, "incbin::gfx/title.png", 0, 0, 0, -1, true},
    {&Images::imgLogo, "incbin::gfx/logo_sml.png", 0, 0, 0, -1, false},
    {&Images::imgPresents, "incbin::gfx/presents.png", 0, 0, 0, -1, true},
    {&Images::imgLoadTitle, "incbin::gfx/load_title.png", 0, 0, 0, -1, true},
    {&Images::imgSpace, "incbin::gfx/space.png", 0, 0, 0, -1, false},
    {&Images::imgBonus, "incbin::gfx/bonus.png", 32, 32, 4, -1, true},
    {&Images::imgBonusMasks, "incbin::gfx/bonusMasks.png", 32, 32, 4, -1, true},
}};

void Load(Game& g, const ImageEntry& p) {
  const platform::AssetStore& store = g.pf.assets;
  g.images.*p.slot =
      p.cellW == 0 ? platform::LoadImage(store, p.path, p.flags)
                   : platform::LoadAnimImage(store, p.path, p.cellW, p.cellH, 0, p.count, p.flags);
}

void GiveHandle(Game& g, const ImageEntry& p) {
  platform::Image* image = (g.images.*p.slot).get();
  if (image != nullptr && p.centre) platform::MidHandleImage(*image);
}

void LoadLogo(Game& g) {
  Load(g, kLogo);
  GiveHandle(g, kLogo);
}

// Loads the other 16; true when all 17 are there. Every load runs even after a failure.
bool LoadTheRest(Game& g) {
  for (const ImageEntry& p : kPictures) Load(g, p);
  bool all = g.images.*kLogo.slot != nullptr;
  for (const ImageEntry& p : kPictures) all = all && g.images.*p.slot != nullptr;
  return all;
}

void GiveHandles(Game& g) {
  for (const ImageEntry& p : kPictures) GiveHandle(g, p);
}

}  // namespace

void DrawImage(Game& g, const std::unique_ptr<platform::Image>& image, float x, float y,
               int32_t frame) {
  if (image) g.pf.draw.DrawImage(*image, x, y, frame);
}

bool LoadAllImages(Game& g) {
  LoadLogo(g);
  const bool all = LoadTheRest(g);
  GiveHandles(g);
  return all;
}

void LoadGraphics(Game& g, int32_t) {
  g.pf.draw.SetBlend(platform::kAlphaBlend);
  LoadLogo(g);
  // The logo stays on screen while the rest loads.
  ShowFirstIntroScreen(g);
  if (!LoadTheRest(g)) platform::RuntimeError("One or more graphics files missing!");
  GiveHandles(g);
  // Hand every picture to the display now, so the first frame after the intro only draws.
  for (const ImageEntry& p : kPictures) g.pf.draw.PrepareImage(*(g.images.*p.slot));
  RunIntro(g);
}
