// The game's 17 pictures (and the desktop icon): the catalogue (file name, picture size, cell size,
// alpha) and the painter of each.
#pragma once
#include <string>
#include <vector>

#include "paint.h"

namespace gfx {

struct CatalogueEntry {
  const char* file;
  int width, height;  // the picture
  int cellW, cellH;   // one cell (the picture's size for single images)
  int cells;          // cells that hold a frame
  bool alpha;
  Picture (*paint)();
};

const std::vector<CatalogueEntry>& Catalogue();

// Sprites (sprites.cpp).
Picture PaintShip();
Picture PaintLife();
Picture PaintAlien();
Picture PaintBomb();
Picture PaintBullet();
Picture PaintBonus();
Picture PaintBonusMasks();
Picture PaintStars();
Picture PaintExplosion();
// The desktop icon: the alien, open-mouthed, painted afresh at each size.
Picture PaintAlienIcon(int size);

// Lettering (lettering.cpp).
Picture PaintFont();
Picture PaintDigits();
Picture PaintTitle();
Picture PaintLoadTitle();
Picture PaintPresents();
Picture PaintLogoLarge();
Picture PaintLogoSmall();

// The background (space.cpp).
Picture PaintSpace();

// Shared finishing steps.
// Gives every fully transparent pixel the colour of its nearest visible neighbours, so that
// bilinear filtering never pulls a dark fringe into an edge.
void BleedColour(Picture& p);

// The contact sheet of a folder of pictures (sheet.cpp); false when it cannot be written.
bool WriteContactSheet(const std::string& folder, const std::string& out);

}  // namespace gfx
