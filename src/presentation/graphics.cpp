// Loading the 17 pictures at start-up, with the intro's screens around the loading.
#include "presentation/graphics.h"

#include <string_view>

#include "platform/system/fatal.h"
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
  bool first;   // loaded before the intro's first screen, which shows it
};

// In registration order, from assets/manifest.txt; those marked first load before the rest,
// which then load in this order. The font is the one picture drawn unfiltered (9: masked, no
// filter).
constexpr ImageEntry kPictures[] = {
#define KRELLIX_PICTURE(global, path, cellW, cellH, count, flags, centre, first) \
  {&Images::global, path, cellW, cellH, count, flags, centre, first},
#include "asset_pictures.inc"
#undef KRELLIX_PICTURE
};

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

void LoadFirst(Game& g) {
  for (const ImageEntry& p : kPictures) {
    if (!p.first) continue;
    Load(g, p);
    GiveHandle(g, p);
  }
}

// Loads the others; true when all are there. Every load runs even after a failure.
bool LoadTheRest(Game& g) {
  for (const ImageEntry& p : kPictures)
    if (!p.first) Load(g, p);
  bool all = true;
  for (const ImageEntry& p : kPictures) all = all && g.images.*p.slot != nullptr;
  return all;
}

void GiveHandles(Game& g) {
  for (const ImageEntry& p : kPictures)
    if (!p.first) GiveHandle(g, p);
}

}  // namespace

void DrawImage(Game& g, const std::unique_ptr<platform::Image>& image, float x, float y,
               int32_t frame) {
  if (image) g.pf.draw.DrawImage(*image, x, y, frame);
}

bool LoadAllImages(Game& g) {
  LoadFirst(g);
  const bool all = LoadTheRest(g);
  GiveHandles(g);
  return all;
}

void LoadGraphics(Game& g, int32_t) {
  g.pf.draw.SetBlend(platform::kAlphaBlend);
  LoadFirst(g);
  // The logo stays on screen while the rest loads.
  ShowFirstIntroScreen(g);
  if (!LoadTheRest(g)) platform::RuntimeError("One or more graphics files missing!");
  GiveHandles(g);
  // Hand every picture to the display now, so the first frame after the intro only draws.
  for (const ImageEntry& p : kPictures)
    if (!p.first) g.pf.draw.PrepareImage(*(g.images.*p.slot));
  RunIntro(g);
}
