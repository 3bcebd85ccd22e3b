// The contact sheet: every picture of a folder at its real size, its cells pulled apart and
// framed, with its name and layout written above it. It shows whatever the folder holds, so an
// artist's replacements can be checked against the catalogue; a missing or damaged file is
// shown as an empty red frame.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "letters.h"
#include "pictures.h"

namespace gfx {
namespace {

// The frame line sits one pixel outside each cell, so a gap of 3 holds the lines of two
// neighbouring cells with one clear pixel between them.
constexpr int kSheetW = 1100, kMargin = 16, kGap = 3, kLabelH = 20;

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for negative values, which a plain char may
  // hold.
  for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

const TextStyle kLabelStyle{0.85, 0.85, 3.2, 0};

std::string LabelOf(const CatalogueEntry& e) {
  std::string label =
      std::string(e.file) + " " + std::to_string(e.width) + "x" + std::to_string(e.height);
  if (e.cells > 1) label += " " + std::to_string(e.cells) + " cells";
  return label;
}

void Label(Canvas& c, const std::string& text, int x, int y, const Colour& colour) {
  const Lettering l = SetText(Upper(text), x + 1.0, y + 2.0, kLabelStyle);
  Fill(
      c, Box{x, y, int(l.x1) + 4, y + kLabelH},
      [&](double px, double py) { return StrokeDistance(l, px, py) - 0.8; },
      [&](double, double) { return colour; });
}

// Both corners are inclusive, so a caller framing a cell passes the pixels just outside it.
void Frame(Canvas& c, int x0, int y0, int x1, int y1, const Colour& colour) {
  for (int x = x0; x <= x1; ++x) {
    c.Set(x, y0, colour);
    c.Set(x, y1, colour);
  }
  for (int y = y0; y <= y1; ++y) {
    c.Set(x0, y, colour);
    c.Set(x1, y, colour);
  }
}

struct Placed {
  const CatalogueEntry* entry;
  int x, y, w, h;  // the block, label included
};

// Cell sizes must not be zero, and a remainder that fills no whole cell is dropped. A picture 128
// wide with cells 32 wide has 4 columns and 5 gaps: 4 * 32 + 5 * 3 = 143.
int BlockW(const CatalogueEntry& e) {
  const int cols = e.width / e.cellW;
  return cols * e.cellW + (cols + 1) * kGap;
}
int BlockH(const CatalogueEntry& e) {
  const int rows = e.height / e.cellH;
  return kLabelH + rows * e.cellH + (rows + 1) * kGap;
}

}  // namespace

// Works in two passes: the first places every block from catalogue sizes alone, which gives the
// sheet's height; the second reads the files and draws them. A bad picture only changes its own
// block, so the result tells solely whether the sheet was written.
bool WriteContactSheet(const std::string& folder, const std::string& out) {
  // Shelves, in the catalogue's order with the background last.
  std::vector<const CatalogueEntry*> order;
  for (const CatalogueEntry& e : Catalogue())
    if (e.alpha) order.push_back(&e);
  for (const CatalogueEntry& e : Catalogue())
    if (!e.alpha) order.push_back(&e);
  std::vector<Placed> placed;
  int x = kMargin, y = kMargin, shelf = 0;
  for (const CatalogueEntry* e : order) {
    // No file has been read yet, so each block reserves room for a failure label as well as its
    // normal one.
    const std::string longest = std::string(e->file) + " unreadable";
    const int labelW = int(std::max(TextWidth(Upper(LabelOf(*e)), kLabelStyle),
                                    TextWidth(Upper(longest), kLabelStyle))) +
                       6;
    const int w = std::max(BlockW(*e), labelW), h = BlockH(*e);
    // A block that would cross the right margin starts a new shelf, below the tallest block of the
    // current one.
    if (x + w > kSheetW - kMargin) {
      x = kMargin;
      y += shelf + kMargin;
      shelf = 0;
    }
    placed.push_back({e, x, y, w, h});
    x += w + kMargin;
    shelf = std::max(shelf, h);
  }
  const int sheetH = y + shelf + kMargin;

  Canvas c(kSheetW, sheetH);
  // A distance of -1 everywhere counts as inside the shape, so the whole canvas is filled.
  Fill(
      c, c.all(), [](double, double) { return -1.0; },
      [](double, double) { return Rgb(36, 36, 44); });
  const Colour frame = Rgb(255, 0, 200), unused = Rgb(110, 110, 120), text = Rgb(235, 235, 240);
  for (const Placed& p : placed) {
    const CatalogueEntry& e = *p.entry;
    Picture pic;
    bool hadAlpha = false;
    const bool ok = ReadPng(folder + "/" + e.file, pic, hadAlpha);
    // A picture of the wrong size is still drawn, under a red label.
    const bool fits = ok && pic.width == e.width && pic.height == e.height;
    std::string label = LabelOf(e);
    if (!ok)
      label = std::string(e.file) +
              (std::filesystem::exists(folder + "/" + e.file) ? " unreadable" : " missing");
    else if (!fits)
      label = std::string(e.file) + " bad size";
    else if (hadAlpha != e.alpha)
      label = std::string(e.file) + " bad colour";
    Label(c, label, p.x, p.y, ok && fits && hadAlpha == e.alpha ? text : Rgb(255, 80, 80));

    const int cols = e.width / e.cellW, rows = e.height / e.cellH;
    // Cells run row by row; those past the entry's count get a grey frame, or red like the rest if
    // the file could not be read.
    for (int cell = 0; cell < cols * rows; ++cell) {
      const int cx = cell % cols, cy = cell / cols;
      const int sx = p.x + kGap + cx * (e.cellW + kGap);
      const int sy = p.y + kLabelH + kGap + cy * (e.cellH + kGap);
      Frame(c, sx - 1, sy - 1, sx + e.cellW, sy + e.cellH,
            !ok ? Rgb(255, 60, 60) : (cell < e.cells ? frame : unused));
      for (int j = 0; j < e.cellH; ++j)
        for (int i = 0; i < e.cellW; ++i) {
          // A checkerboard shows what is transparent.
          const bool light = ((i / 8) + (j / 8)) % 2 == 0;
          c.Set(sx + i, sy + j, light ? Rgb(92, 92, 104) : Rgb(70, 70, 80));
          const int px = cx * e.cellW + i, py = cy * e.cellH + j;
          // Skipping keeps reads inside a picture smaller than catalogued and leaves bare
          // checkerboard there; a larger one shows only its catalogued area.
          if (!ok || px >= pic.width || py >= pic.height) continue;
          const uint8_t* q = pic.At(px, py);
          c.Over(sx + i, sy + j, Rgb(q[0], q[1], q[2], q[3] / 255.0), 1.0);
        }
    }
  }
  return WritePng(out, ToPicture(c, false));
}

}  // namespace gfx
