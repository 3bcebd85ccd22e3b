// The studio's logo, large for the first splash screen and small for the title screen: a
// lilac panel strewn with pale pebbles, the name PEBBLEYARD in white letters outlined in black,
// and Pebb, the studio's mascot, a round little pebble with big eyes, a sprout on its head
// and stubby feet, sitting on the E and dangling its feet over the front of it.
#include <algorithm>
#include <vector>

#include "letters.h"
#include "pictures.h"

namespace gfx {
namespace {

// The logo is designed at the large size; the small one is the same drawing scaled down.
constexpr double kLogoW = 480, kLogoH = 320;
const char kStudio[] = "PEBBLEYARD";

struct Layout {
  Lettering letters;
  TextStyle style;
  double cap;    // y of the letters' cap line
  double seatX;  // the middle of the E the mascot sits on
  double radius = 6.5, outline = 5.0;
};

Layout LayOut() {
  Layout L;
  L.letters = FitText(kStudio, 30, 204, kLogoW - 30, 268, 2 * L.radius + 6.5, 0.0, 0.74, L.style);
  L.cap = CapLine(L.letters, kStudio, L.style);
  const Lettering unit = SetText(kStudio, 0, 0, L.style);
  const double pen = TextWidth("PEBBL", L.style) + L.style.spacing;
  L.seatX = L.letters.x0 - unit.x0 + pen + LetterWidth('E') * L.style.sx * 0.5;
  return L;
}

// Pebb, around the point where its bottom rests on the letter.
struct Mascot {
  double x, y;
  double Body(double px, double py) const {
    // A pebble: round, a little broader at the bottom.
    const double t = Clamp((py - (y - 40)) / 41.0, -1.0, 1.0);
    return Ellipse(x + (px - x) / (1.0 + 0.07 * t), py, x, y - 40, 50, 41);
  }
  double Eye(double px, double py, int side) const {
    return Ellipse(px, py, x + side * 17, y - 52, 12.5, 15);
  }
  double Mouth(double px, double py) const {
    return std::max(Ellipse(px, py, x, y - 29, 13, 10.5), y - 31 - py);
  }
  double Sprout(double px, double py) const {
    const double stem = Segment(px, py, x + 1, y - 78, x + 4, y - 95) - 2.4;
    const double left = Ellipse(px, py, x - 7, y - 99, 10, 5.2);
    const double right = Ellipse(px, py, x + 15, y - 101, 10.5, 5.5);
    return std::min(stem, std::min(left, right));
  }
  double Leg(double px, double py, int side) const {
    return Segment(px, py, x + side * 14, y - 4, x + side * 16, y + 11) - 4.0;
  }
  double Foot(double px, double py, int side) const {
    return Ellipse(px, py, x + side * 17, y + 16, 11, 7.5);
  }
  double Hand(double px, double py, int side) const {
    return Ellipse(px, py, x + side * 47, y - 5, 8.5, 6.2);
  }
};

// Draws shapes designed in logo units onto the canvas, each with a black cartoon outline,
// optionally grown by `grow` about the anchor point (ax, ay).
struct Stamp {
  Canvas& c;
  double s;  // pixels per logo unit
  double outline;
  double grow = 1, ax = 0, ay = 0;
  template <class D, class S>
  void operator()(D dist, S shade, bool inked = true) const {
    auto u = [&](double x) { return ax + (x / s - ax) / grow; };
    auto v = [&](double y) { return ay + (y / s - ay) / grow; };
    auto d = [&](double x, double y) { return dist(u(x), v(y)) * s * grow; };
    auto k = [&](double x, double y) { return shade(u(x), v(y)); };
    if (inked)
      Fill(
          c, c.all(), [&](double x, double y) { return d(x, y) - outline; },
          [](double, double) { return Rgb(18, 12, 26); });
    Fill(c, c.all(), d, k);
  }
};

Colour Stone(double lit) { return MixColour(Rgb(98, 106, 128), Rgb(204, 211, 226), lit); }

void PaintMascotBehind(const Stamp& stamp, const Mascot& m) {
  stamp([&](double x, double y) { return m.Sprout(x, y); },
        [&](double, double y) {
          return MixColour(Rgb(130, 222, 96), Rgb(52, 140, 46), Smooth(m.y - 106, m.y - 90, y));
        });
  for (int side : {-1, 1})
    stamp([&, side](double x, double y) { return m.Leg(x, y, side); },
          [](double, double) { return Stone(0.3); });
  stamp([&](double x, double y) { return m.Body(x, y); },
        [&](double x, double y) {
          return Stone(Smooth(88.0, 8.0, Length(x - (m.x - 18), y - (m.y - 64))));
        });
  // Speckles in the stone, and a glossy shine on the upper left.
  Rng rng(31337u);
  for (int i = 0; i < 11; ++i) {
    const double sx = m.x + rng.Range(-38, 38), sy = m.y - 40 + rng.Range(-30, 32);
    const double r = rng.Range(1.4, 3.0);
    if (m.Body(sx, sy) > -6.0 || (Length(sx - m.x, sy - (m.y - 40)) < 26.0)) continue;
    stamp([=](double x, double y) { return Circle(x, y, sx, sy, r); },
          [](double, double) { return Rgb(60, 64, 84, 0.45); }, false);
  }
  stamp([&](double x, double y) { return Ellipse(x, y, m.x - 24, m.y - 66, 11, 6); },
        [](double, double) { return Rgb(255, 255, 255, 0.55); }, false);
  stamp([&](double x, double y) { return Circle(x, y, m.x - 9, m.y - 73, 2.6); },
        [](double, double) { return Rgb(255, 255, 255, 0.55); }, false);
  for (int side : {-1, 1})
    stamp([&, side](double x,
                    double y) { return Ellipse(x, y, m.x + side * 34, m.y - 31, 7.5, 4.5); },
          [](double, double) { return Rgb(244, 140, 172, 0.75); }, false);
  // Big eyes looking out at the player, each with a glint.
  for (int side : {-1, 1}) {
    stamp([&, side](double x, double y) { return m.Eye(x, y, side); },
          [&, side](double x, double y) {
            return MixColour(Rgb(255, 255, 255), Rgb(206, 210, 228),
                             Smooth(6.0, 15.0, Length(x - (m.x + side * 17 - 3), y - (m.y - 56))));
          });
    const double px = m.x + side * 15, py = m.y - 48;
    stamp([=](double x, double y) { return Circle(x, y, px, py, 6.8); },
          [](double, double) { return Rgb(14, 14, 22); }, false);
    stamp([=](double x, double y) { return Circle(x, y, px - 2.6, py - 3.0, 2.4); },
          [](double, double) { return Rgb(255, 255, 255); }, false);
  }
  // A wide happy mouth with its tongue showing.
  stamp([&](double x, double y) { return m.Mouth(x, y); },
        [&](double x, double y) {
          return Ellipse(x, y, m.x, m.y - 20.5, 7.5, 4.2) < 0 ? Rgb(232, 86, 110) : Rgb(92, 18, 36);
        });
}

void PaintMascotInFront(const Stamp& stamp, const Mascot& m) {
  for (int side : {-1, 1}) {
    stamp([&, side](double x, double y) { return m.Hand(x, y, side); },
          [&, side](double, double y) { return Stone(Smooth(m.y + 1, m.y - 10, y) * 0.8); });
    stamp([&, side](double x, double y) { return m.Foot(x, y, side); },
          [&](double, double y) { return Stone(Smooth(m.y + 24, m.y + 9, y) * 0.7); });
  }
}

void PaintPanel(Canvas& c, double s) {
  const double w = c.width(), h = c.height();
  const double cx = w * 0.5, cy = h * 0.5, corner = 36 * s, ring = std::max(4.5 * s, 1.2);
  auto panel = [&](double x, double y) {
    return RoundBox(x, y, cx, cy, cx - 0.5, cy - 0.5, corner);
  };
  Fill(c, c.all(), panel, [](double, double) { return Rgb(40, 22, 62); });
  Fill(
      c, c.all(), [&](double x, double y) { return panel(x, y) + ring; },
      [&](double, double y) {
        return MixColour(Rgb(216, 193, 244), Rgb(166, 134, 212), Smooth(0.0, h, y));
      });
  // A pale lip inside the outline, as on a glossy badge.
  Fill(
      c, c.all(),
      [&](double x, double y) {
        const double d = panel(x, y) + ring;
        return std::max(d, -d - std::max(1.6 * s, 0.6));
      },
      [&](double, double y) { return Rgb(240, 228, 255, 0.7 * Smooth(h * 0.9, 0.0, y)); });
  // Pebbles strewn across the yard.
  Rng rng(2718u);
  for (int i = 0; i < 46; ++i) {
    const double px = rng.Range(20, kLogoW - 20), py = rng.Range(20, kLogoH - 20);
    const double rx = rng.Range(5, 15), ry = rx * rng.Range(0.55, 0.85);
    const double a = Deg(rng.Range(0, 180)), ca = Cos(a), sa = Sin(a);
    const bool light = rng.Unit() < 0.7;
    Fill(
        c, c.all(),
        [&](double x, double y) {
          const double u = x / s - px, v = y / s - py;
          const double d = Ellipse(u * ca + v * sa, v * ca - u * sa, 0, 0, rx, ry) * s;
          return std::max(d, panel(x, y) + ring + 1.0);
        },
        [&](double x, double y) {
          const double lit = Smooth(ry * s, -ry * s, (y / s - py) + (x / s - px) * 0.5);
          return light ? Rgb(236, 222, 252, 0.28 + 0.14 * lit) : Rgb(140, 108, 190, 0.18);
        });
  }
}

Picture PaintLogo(int w, int h) {
  Canvas c(w, h);
  const double s = w / kLogoW;
  PaintPanel(c, s);
  const Layout L = LayOut();
  const Mascot m{L.seatX, L.cap - L.radius - L.outline + 1.0};
  const Stamp stamp{c, s, std::max(3.6 * s, 0.9), 1.3, m.x, m.y};
  PaintMascotBehind(stamp, m);

  // The name: white, a little cooler at the foot, outlined in black.
  const double top = L.cap - L.radius, foot = L.cap + 12 * L.style.sy + L.radius;
  const Stamp ink{c, s, L.outline * s};
  ink([&](double x, double y) { return StrokeDistance(L.letters, x, y) - L.radius; },
      [&](double, double y) {
        return MixColour(Rgb(255, 255, 255), Rgb(210, 212, 236), Smooth(top, foot, y));
      });
  PaintMascotInFront(stamp, m);
  Picture p = ToPicture(c, true);
  BleedColour(p);
  return p;
}

}  // namespace

Picture PaintLogoLarge() { return PaintLogo(480, 320); }
Picture PaintLogoSmall() { return PaintLogo(128, 85); }

}  // namespace gfx
