// The house lettering: one monoline stroke alphabet, drawn as round-capped thick lines around
// its centre lines. The same letters make the bitmap font, the score digits, the logotypes and
// the studio's name.
//
// Letters are drawn in design units: capitals stand 12 units tall with their centre lines
// from y 0 (top) to y 12 (baseline), the x-height is 8 (y 4 to 12), descenders reach y 16.
// A letter's centre lines start at x 0 and end at its width.
#pragma once
#include <string>
#include <vector>

namespace gfx {

struct Seg {
  double ax, ay, bx, by;
};

// The centre lines of one letter in design units; empty for an unknown character or space.
const std::vector<Seg>& LetterStrokes(char ch);
double LetterWidth(char ch);  // the centre lines' width; spaces are 6

struct Lettering {
  std::vector<Seg> segs;                  // centre lines in pixels
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // their bounds
};

// How a text is set: design units times sx across and sy down, letters `spacing` pixels apart
// (from one letter's last centre line to the next one's first, so twice the stroke radius
// plus the gap between inks), slanted by `slant` (a point moves right by slant times its
// height above the baseline).
struct TextStyle {
  double sx = 1, sy = 1;
  double spacing = 2;
  double slant = 0;
};

// Lays out text with the first letter's design origin at (x, y).
Lettering SetText(const std::string& text, double x, double y, const TextStyle& style);
double TextWidth(const std::string& text, const TextStyle& style);  // centre lines, unslanted

void Move(Lettering& l, double dx, double dy);

// Sets text so that its centre lines fill the box (x0, y0)-(x1, y1) as far as the letters'
// proportions allow (no wider than `stretch` times their design width), centred in it; the
// style used comes back in `style`.
Lettering FitText(const std::string& text, double x0, double y0, double x1, double y1,
                  double spacing, double slant, double stretch, TextStyle& style);
// The y of fitted text's cap line (design y 0).
double CapLine(const Lettering& l, const std::string& text, const TextStyle& style);

// Distance from (x, y) to the nearest centre line.
double StrokeDistance(const Lettering& l, double x, double y);

}  // namespace gfx
