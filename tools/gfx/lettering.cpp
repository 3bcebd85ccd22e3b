// Everything made of letters: the bitmap font, the score digits, the three chrome logotypes
// and the studio's logo with its mascot.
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

// Sets text so that its centre lines fill a box as far as the letters' proportions allow
// (no wider than `stretch` times their design width), centred in it.
Lettering FitText(const std::string& text, double x0, double y0, double x1, double y1,
                  double spacing, double slant, double stretch, TextStyle& style) {
  const Lettering unit = SetText(text, 0, 0, TextStyle{1, 1, 0, 0});
  const double sy = (y1 - y0) / (unit.y1 - unit.y0);
  const double letters = unit.x1 - unit.x0;
  const double room = (x1 - x0) - spacing * double(text.size() - 1) - slant * 12.0 * sy;
  const double sx = std::min(sy * stretch, room / letters);
  style = TextStyle{sx, sy, spacing, slant};
  Lettering l = SetText(text, 0, 0, style);
  Move(l, (x0 + x1) * 0.5 - (l.x0 + l.x1) * 0.5, (y0 + y1) * 0.5 - (l.y0 + l.y1) * 0.5);
  return l;
}

// The design origin's y of fitted text: where the cap line lies.
double CapLine(const Lettering& l, const std::string& text, const TextStyle& style) {
  const Lettering unit = SetText(text, 0, 0, TextStyle{1, 1, 0, 0});
  return l.y0 - unit.y0 * style.sy;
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

// A chrome logotype over one or more lines, with the accent after the last letter.
struct LogoLine {
  std::string text;
  double y0, y1;  // the band of its centre lines
};

Picture PaintLogotype(int w, int h, const std::vector<LogoLine>& lines, double radius,
                      double outline, double spacing, double stretch, double sparkle) {
  Canvas c(w, h);
  const double pad = radius + outline + 2.0;
  double lastX = 0, lastBase = 0;
  for (const LogoLine& line : lines) {
    TextStyle style;
    const Lettering l = FitText(line.text, pad, line.y0, w - pad - sparkle * 1.6, line.y1, spacing,
                                0.0, stretch, style);
    const double cap = CapLine(l, line.text, style);
    PaintChrome(
        c, l, Chrome{radius, outline, cap - radius, cap + 12.0 * style.sy + radius, radius * 0.45});
    lastX = l.x1 + radius;
    lastBase = cap + 12.0 * style.sy + radius;
  }
  PaintSparkle(c, std::min(lastX + sparkle * 0.7, w - sparkle - 1.0), lastBase - sparkle * 0.55,
               sparkle);
  Picture p = ToPicture(c, true);
  BleedColour(p);
  return p;
}

// ---- The studio's logo ----

constexpr double kLogoW = 480, kLogoH = 320;
const char kStudio[] = "PEBBLEYARD";

struct LogoLayout {
  Lettering letters;
  TextStyle style;
  double cap;    // y of the cap line
  double seatX;  // centre of the letter the mascot sits on
  double radius, outline;
};

LogoLayout LayOutLogo() {
  LogoLayout L;
  L.radius = 7.5;
  L.outline = 5.0;
  L.letters = FitText(kStudio, 38, 196, kLogoW - 38, 266, 2 * L.radius + 7.0, 0.0, 0.72, L.style);
  L.cap = CapLine(L.letters, kStudio, L.style);
  // The mascot sits on the top bar of the E that ends PEBBLE.
  const std::string before = "PEBBL";
  const Lettering unit = SetText(kStudio, 0, 0, L.style);
  const double pen = TextWidth(before, L.style) + L.style.spacing;
  L.seatX = L.letters.x0 - unit.x0 + pen + LetterWidth('E') * L.style.sx * 0.5;
  return L;
}

// The mascot: a round pebble with big eyes, a sprout on its head and little feet, sitting on a
// letter. Designed in logo units around the middle of its seat.
struct Mascot {
  double x, y;  // where its bottom touches the letter
  double Body(double px, double py) const { return Ellipse(px, py, x, y - 36, 45, 37); }
  double Foot(double px, double py, int side) const {
    return Ellipse(px, py, x + side * 15, y + 14, 10, 6.8);
  }
  double Leg(double px, double py, int side) const {
    return Segment(px, py, x + side * 13, y - 4, x + side * 15, y + 10) - 3.2;
  }
  double Hand(double px, double py, int side) const {
    return Ellipse(px, py, x + side * 43, y - 6, 8.5, 7);
  }
  double Eye(double px, double py, int side) const {
    return Ellipse(px, py, x + side * 15.5, y - 46, 11.5, 13.5);
  }
  double Sprout(double px, double py) const {
    const double stem = Segment(px, py, x + 2, y - 73, x + 4, y - 86) - 2.2;
    const double leaf1 = Ellipse(px, py, x - 6, y - 90, 9, 4.8);
    const double leaf2 = Ellipse(px, py, x + 14, y - 92, 9.5, 5);
    return std::min(stem, std::min(leaf1, leaf2));
  }
};

struct Stamp {
  // Draws a shape with a black cartoon outline.
  Canvas& c;
  double s;  // pixels per logo unit
  double ox, oy;
  double outline;
  template <class D, class S>
  void operator()(D dist, S shade, bool inked = true) const {
    auto d = [&](double x, double y) { return dist((x - ox) / s, (y - oy) / s) * s; };
    auto k = [&](double x, double y) { return shade((x - ox) / s, (y - oy) / s); };
    if (inked)
      Fill(
          c, c.all(), [&](double x, double y) { return d(x, y) - outline; },
          [](double, double) { return Rgb(18, 12, 26); });
    Fill(c, c.all(), d, k);
  }
};

void PaintMascotBack(const Stamp& stamp, const Mascot& m) {
  // The sprout, then the body: slate grey, lit from the upper left, with a few flecks.
  stamp([&](double x, double y) { return m.Sprout(x, y); },
        [&](double, double y) {
          return MixColour(Rgb(120, 215, 90), Rgb(50, 140, 45), Smooth(m.y - 96, m.y - 80, y));
        });
  for (int side : {-1, 1})
    stamp([&, side](double x, double y) { return m.Leg(x, y, side); },
          [](double, double) { return Rgb(105, 110, 128); });
  stamp([&](double x, double y) { return m.Body(x, y); },
        [&](double x, double y) {
          const double lit = Smooth(75.0, 5.0, Length(x - (m.x - 16), y - (m.y - 58)));
          Colour k = MixColour(Rgb(96, 104, 126), Rgb(200, 208, 222), lit);
          const double fleck = ValueNoise(x * 0.35, y * 0.35, 99u);
          if (fleck > 0.8) k = Scale(k, 0.88);
          return k;
        });
  // Cheeks.
  for (int side : {-1, 1})
    stamp(
        [&, side](double x, double y) { return Ellipse(x, y, m.x + side * 29, m.y - 27, 7, 4.5); },
        [](double, double) { return Rgb(240, 140, 170, 0.75); }, false);
  // Eyes, looking out at the player, with a glint.
  for (int side : {-1, 1}) {
    stamp([&, side](double x, double y) { return m.Eye(x, y, side); },
          [](double, double) { return Rgb(255, 255, 255); });
    const double px = m.x + side * 13.5, py = m.y - 43;
    stamp([&](double x, double y) { return Circle(x, y, px, py, 6.2); },
          [](double, double) { return Rgb(15, 15, 22); }, false);
    stamp([&](double x, double y) { return Circle(x, y, px - 2.4, py - 2.6, 2.1); },
          [](double, double) { return Rgb(255, 255, 255); }, false);
  }
  // A wide happy mouth.
  stamp([&](double x,
            double y) { return std::max(Ellipse(x, y, m.x, m.y - 22, 12, 8.5), m.y - 24.5 - y); },
        [&](double x, double y) {
          return Ellipse(x, y, m.x, m.y - 15.5, 6.5, 3.5) < 0 ? Rgb(225, 80, 100) : Rgb(90, 20, 35);
        });
}

void PaintMascotFront(const Stamp& stamp, const Mascot& m) {
  // Hands resting on the bar and feet dangling in front of the letter.
  for (int side : {-1, 1}) {
    stamp([&, side](double x, double y) { return m.Hand(x, y, side); },
          [](double, double) { return Rgb(150, 158, 178); });
    stamp([&, side](double x, double y) { return m.Foot(x, y, side); },
          [&](double, double y) {
            return MixColour(Rgb(160, 168, 188), Rgb(90, 96, 116), Smooth(m.y + 9, m.y + 20, y));
          });
  }
}

Picture PaintLogo(int w, int h) {
  Canvas c(w, h);
  const double s = w / kLogoW;
  // The lilac panel with its dark outline, lighter towards the top, with faint pebbles.
  const double cx = w * 0.5, cy = h * 0.5, corner = 36 * s, ring = std::max(4.5 * s, 1.2);
  auto panel = [&](double x, double y) {
    return RoundBox(x, y, cx, cy, cx - 0.5, cy - 0.5, corner);
  };
  Fill(c, c.all(), panel, [](double, double) { return Rgb(40, 22, 62); });
  Fill(
      c, c.all(), [&](double x, double y) { return panel(x, y) + ring; },
      [&](double x, double y) {
        Colour k = MixColour(Rgb(214, 190, 242), Rgb(168, 136, 214), y / h);
        const double lx = x / s, ly = y / s;
        const double n = ValueNoise(lx / 38.0, ly / 38.0, 7u);
        const double cell = ValueNoise(lx / 11.0, ly / 11.0, 8u);
        if (n > 0.62 && cell > 0.55) k = MixColour(k, Rgb(232, 214, 250), 0.35);
        return k;
      });

  const LogoLayout L = LayOutLogo();
  const double ox = (w - kLogoW * s) * 0.5, oy = (h - kLogoH * s) * 0.5;
  const Stamp stamp{c, s, ox, oy, std::max(3.2 * s, 0.9)};
  const Mascot m{L.seatX, L.cap - L.radius - L.outline + 1.0};
  PaintMascotBack(stamp, m);

  // The studio's name: white, a little cooler at the foot, outlined in black.
  Lettering l = L.letters;
  for (Seg& g : l.segs) {
    g.ax = ox + g.ax * s;
    g.bx = ox + g.bx * s;
    g.ay = oy + g.ay * s;
    g.by = oy + g.by * s;
  }
  const double r = L.radius * s, o = L.outline * s;
  const double top = oy + (L.cap - L.radius) * s,
               foot = oy + (L.cap + 12 * L.style.sy + L.radius) * s;
  Fill(
      c, c.all(), [&](double x, double y) { return StrokeDistance(l, x, y) - r - o; },
      [](double, double) { return Rgb(10, 8, 14); });
  Fill(
      c, c.all(), [&](double x, double y) { return StrokeDistance(l, x, y) - r; },
      [&](double, double y) {
        return MixColour(Rgb(255, 255, 255), Rgb(212, 214, 235), Smooth(top, foot, y));
      });
  PaintMascotFront(stamp, m);
  Picture p = ToPicture(c, true);
  BleedColour(p);
  return p;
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
  const double radius = 2.9, outline = 1.3;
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

Picture PaintTitle() {
  return PaintLogotype(486, 74, {{"Krellix", 10, 63}}, 5.5, 2.5, 22, 1.6, 13);
}

Picture PaintLoadTitle() {
  return PaintLogotype(458, 200, {{"KREL", 12, 84}, {"LIX", 112, 184}}, 8.5, 3.0, 34, 1.25, 20);
}

Picture PaintPresents() {
  return PaintLogotype(332, 56, {{"presents", 7, 48}}, 3.6, 2.0, 14, 1.35, 10);
}

Picture PaintLogoLarge() { return PaintLogo(480, 320); }
Picture PaintLogoSmall() { return PaintLogo(128, 85); }

}  // namespace gfx
