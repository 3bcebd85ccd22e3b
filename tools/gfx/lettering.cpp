// The bitmap font, the score digits and the three chrome logotypes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "letters.h"
#include "noise.h"
#include "pictures.h"

namespace gfx {
namespace {

const char kFontOrder[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ. -&";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "krellix_gen_art: %s\n", what.c_str());
  std::exit(1);
}

// ---- Chrome ----

// Brightness down a chrome letter: white sky, a grey horizon just below the middle, a lighter
// ground reflection towards the foot.
double ChromeLum(double v) {
  static const double stops[][2] = {{0.0, 1.0},   {0.40, 0.88}, {0.50, 0.70},
                                    {0.53, 0.46}, {0.72, 0.62}, {1.0, 0.90}};
  v = Clamp(v, 0.0, 1.0);
  for (int i = 1; i < 6; ++i)
    if (v <= stops[i][0]) {
      const double t = (v - stops[i - 1][0]) / (stops[i][0] - stops[i - 1][0]);
      return Mix(stops[i - 1][1], stops[i][1], t);
    }
  return stops[5][1];
}

struct Chrome {
  double radius;       // stroke radius in pixels
  double outline;      // dark outline width outside the stroke
  double top, bottom;  // the band the chrome runs down (cap top to baseline, stroke edges)
  double shadow = 0;   // how far a soft shadow falls down and right
};

void PaintChrome(Canvas& c, const Lettering& l, const Chrome& k) {
  const double reach = k.radius + k.outline + k.shadow * 2.0 + 2.0;
  const Box box{int(l.x0 - reach), int(l.y0 - reach), int(l.x1 + reach + 1), int(l.y1 + reach + 1)};
  auto dist = [&](double x, double y) { return StrokeDistance(l, x, y); };
  if (k.shadow > 0)
    Fill(
        c, box,
        [&](double x, double y) {
          return dist(x - k.shadow, y - k.shadow) - k.radius - k.outline - k.shadow;
        },
        [&](double x, double y) {
          const double d = dist(x - k.shadow, y - k.shadow) - k.radius - k.outline;
          return Colour{0.0, 0.0, 0.02, 0.55 * Smooth(k.shadow, -k.shadow * 0.5, d)};
        });
  if (k.outline > 0)
    Fill(
        c, box, [&](double x, double y) { return dist(x, y) - k.radius - k.outline; },
        [](double, double) { return Rgb(16, 16, 26); });
  Fill(
      c, box, [&](double x, double y) { return dist(x, y) - k.radius; },
      [&](double x, double y) {
        // The stroke is a polished tube: its surface normal comes from the distance field,
        // lit from the upper left, over the chrome's sky-horizon-ground reflection.
        const double d = dist(x, y);
        double nx = dist(x + 0.5, y) - dist(x - 0.5, y), ny = dist(x, y + 0.5) - dist(x, y - 0.5);
        const double len = Length(nx, ny);
        if (len > 0) {
          nx /= len;
          ny /= len;
        }
        const double across = Clamp(d / k.radius, 0.0, 1.0);
        const double facing = -(0.55 * nx + 0.83 * ny) * across * across;
        const double v = (y - k.top) / (k.bottom - k.top);
        double lum = ChromeLum(v) * (1.04 - 0.18 * across * across) + 0.32 * facing;
        // A thin bright lip where the lit side turns away.
        lum +=
            0.25 * Smooth(0.7, 0.9, across) * Smooth(0.2, 0.7, facing / (across * across + 1e-9));
        lum = Clamp(lum, 0.08, 1.0);
        return Colour{lum, lum, Clamp(lum * 1.04 + 0.02, 0.0, 1.0), 1.0};
      });
}

// The small yellow accent: a four-pointed sparkle with a soft glow.
void PaintSparkle(Canvas& c, double cx, double cy, double size) {
  const Box box{int(cx - size - 2), int(cy - size - 2), int(cx + size + 3), int(cy + size + 3)};
  Fill(
      c, box, [&](double x, double y) { return Circle(x, y, cx, cy, size * 0.55); },
      [&](double x, double y) {
        return Colour{1.0, 0.85, 0.2, 0.45 * Smooth(size * 0.55, 0.0, Length(x - cx, y - cy))};
      });
  const std::vector<double> star = StarPolygon(cx, cy, size, size * 0.2, 4, -90);
  Fill(
      c, box, [&](double x, double y) { return Polygon(x, y, star); },
      [&](double x, double y) {
        return MixColour(Rgb(255, 200, 20), Rgb(255, 255, 230),
                         Smooth(size * 0.45, 0.0, Length(x - cx, y - cy)));
      });
}

// Lines of chrome lettering, already set, with the accent after the last letter.
struct SetLine {
  Lettering l;
  double cap;     // y of the cap line (design y 0)
  double height;  // cap line to baseline
};

Picture PaintLogoLines(int w, int h, const std::vector<SetLine>& lines, double radius,
                       double outline, double sparkle) {
  Canvas c(w, h);
  double lastX = 0, lastBase = 0;
  for (const SetLine& line : lines) {
    PaintChrome(
        c, line.l,
        Chrome{radius, outline, line.cap - radius, line.cap + line.height + radius, radius * 0.45});
    lastX = line.l.x1 + radius;
    lastBase = line.cap + line.height + radius;
  }
  PaintSparkle(c, std::min(lastX + sparkle * 0.7, w - sparkle - 1.0), lastBase - sparkle * 0.55,
               sparkle);
  Picture p = ToPicture(c, true);
  BleedColour(p);
  return p;
}

// How a one-line logotype is drawn: stroke radius, outline, letter spacing, how far letters
// may widen, the accent's size; the text fills the band y0..y1 of a w x h picture.
struct Logo {
  std::string text;
  int w, h;
  double y0, y1;
  double radius, outline, spacing, stretch, sparkle;
};

const Logo kTitle{"Krellix", 486, 74, 10, 63, 5.5, 2.5, 22, 1.6, 13};
const Logo kPresents{"presents", 332, 56, 7, 48, 3.6, 2.0, 14, 1.35, 10};

// A one-line logotype fitted to its band, and the style that fitting chose.
SetLine FitLogo(const Logo& logo, TextStyle& style) {
  const double pad = logo.radius + logo.outline + 2.0;
  const Lettering l = FitText(logo.text, pad, logo.y0, logo.w - pad - logo.sparkle * 1.6, logo.y1,
                              logo.spacing, 0.0, logo.stretch, style);
  return {l, CapLine(l, logo.text, style), 12.0 * style.sy};
}

Picture PaintLogo(const Logo& logo) {
  TextStyle style;
  return PaintLogoLines(logo.w, logo.h, {FitLogo(logo, style)}, logo.radius, logo.outline,
                        logo.sparkle);
}

}  // namespace

Picture PaintFont() {
  Canvas c(120, 128);
  for (int g = 0; g < 40; ++g) {
    const char ch = kFontOrder[g];
    if (ch == ' ') continue;
    const int ox = (g % 5) * 24, oy = (g / 5) * 16;
    // One-pixel stroke radius, centre lines two rows down: ink on rows 1 to 14.
    const Lettering l = SetText(std::string(1, ch), ox + 1.0, oy + 2.0, TextStyle{1, 1, 0, 0});
    Fill(
        c, Box{ox, oy, ox + 24, oy + 16},
        [&](double x, double y) { return StrokeDistance(l, x, y) - 1.0; },
        [](double, double) { return Rgb(255, 255, 255); });
  }
  Picture p = ToPicture(c, true);
  // Each glyph's advance is measured from its rightmost visible column: one more blank
  // column, then a nearly invisible pixel, gives every glyph two columns of spacing.
  for (int g = 0; g < 40; ++g) {
    const char ch = kFontOrder[g];
    const int ox = (g % 5) * 24, oy = (g / 5) * 16;
    int right = -1;
    bool left = false;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x)
        if (p.At(ox + x, oy + y)[3] != 0) {
          if (y == 0 || y == 15) Fail(std::string("glyph outside its rows: ") + ch);
          right = std::max(right, x);
          left = left || x == 0;
        }
    if (ch == ' ') {
      if (right >= 0) Fail("the space cell is not empty");
      continue;
    }
    if (!left) Fail(std::string("glyph does not start at the left column: ") + ch);
    if (right + 2 > 23) Fail(std::string("glyph too wide: ") + ch);
    uint8_t* mark = p.At(ox + right + 2, oy + 14);
    mark[3] = 1;
  }
  for (size_t i = 0; i < p.bytes.size(); i += 4) p.bytes[i] = p.bytes[i + 1] = p.bytes[i + 2] = 255;
  return p;
}

Picture PaintDigits() {
  Canvas c(160, 64);
  const double radius = 3.3, outline = 1.3;
  const TextStyle style{1.55, 1.72, 0, 0.19};
  for (int d = 0; d < 10; ++d) {
    const int ox = (d % 5) * 32, oy = (d / 5) * 32;
    const std::string digit(1, char('0' + d));
    Lettering l = SetText(digit, 0, 0, style);
    // Centred across the cell, standing on a common baseline.
    const double dx = ox + 16.0 - (l.x0 + l.x1) * 0.5, top = oy + (32.0 - 12.0 * style.sy) * 0.5;
    Move(l, dx, top);
    PaintChrome(c, l, Chrome{radius, outline, top - radius, top + 12.0 * style.sy + radius, 1.0});
  }
  Picture p = ToPicture(c, true);
  BleedColour(p);
  return p;
}

Picture PaintTitle() { return PaintLogo(kTitle); }

// The title's very lettering, larger, on two lines: every measure of the title times one scale,
// each line centred across the picture.
Picture PaintLoadTitle() {
  constexpr int w = 458, h = 200;
  constexpr double k = 1.35;
  TextStyle title;
  FitLogo(kTitle, title);
  const TextStyle style{title.sx * k, title.sy * k, title.spacing * k, 0.0};
  const double radius = kTitle.radius * k, outline = kTitle.outline * k;
  const double height = 12.0 * style.sy, ink = radius + outline;
  const double leading = height + 2.0 * ink + 4.0;  // cap line to cap line
  const double top = (h - (height + leading) - radius * 0.45) * 0.5;
  std::vector<SetLine> lines;
  for (const char* text : {"Krel", "lix"}) {
    const double cap = top + leading * double(lines.size());
    Lettering l = SetText(text, 0, cap, style);
    Move(l, (w - (l.x0 + l.x1)) * 0.5, 0);
    lines.push_back({l, cap, height});
  }
  return PaintLogoLines(w, h, lines, radius, outline, kTitle.sparkle * k);
}

Picture PaintPresents() { return PaintLogo(kPresents); }

}  // namespace gfx
