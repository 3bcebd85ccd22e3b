// The sprites of play: cannon, spare life, alien, bomb, shot, capsules and their masks, stars
// and the explosion. Everything the game tests for collisions is solidified: its body is fully
// opaque and only a faint rim stays below the collision threshold.
#include <algorithm>
#include <cmath>

#include "letters.h"
#include "noise.h"
#include "pictures.h"

namespace gfx {
namespace {

// Shapes are designed at one size and painted at `scale` of it.
template <class Dist, class Shade>
void FillScaled(Canvas& c, double scale, Dist dist, Shade shade) {
  Fill(
      c, c.all(), [&](double x, double y) { return dist(x / scale, y / scale) * scale; },
      [&](double x, double y) { return shade(x / scale, y / scale); });
}

Colour Grey(double v, double blue = 1.0) { return {v, v, v * blue, 1.0}; }

Picture Finish(const Canvas& c, bool solid) {
  Picture p = ToPicture(c, true);
  if (solid) Solidify(p);
  BleedColour(p);
  return p;
}

// ---- The cannon, designed 64 x 32 ----

double ShipBar(double x, double y) { return RoundBox(x, y, 32, 21.5, 31.5, 10, 10); }
double ShipCollar(double x, double y) { return RoundBox(x, y, 32, 12.4, 9.5, 2.6, 2.6); }
double ShipBarrel(double x, double y) { return Segment(x, y, 32, 7.2, 32, 13) - 5.6; }
double ShipBody(double x, double y) {
  return std::min(ShipBar(x, y), std::min(ShipCollar(x, y), ShipBarrel(x, y)));
}

// Brightness across a polished cylinder standing upright, lit a little from the left.
double Cylinder(double u) {
  return 0.93 - 0.36 * u * u + 0.08 * (1.0 - Smooth(0.0, 0.35, std::fabs(u + 0.35)));
}

Colour ShipShade(double x, double y) {
  const double bar = ShipBar(x, y);
  if (bar <= 0.0) {
    // Lit from above: a bright band just under the top edge, grey towards the floor.
    const double v = Clamp((y - 11.5) / 20.0, 0.0, 1.0);
    double lum = Mix(0.97, 0.52, v * v * 0.6 + v * 0.4);
    lum += 0.08 * (1.0 - Smooth(0.0, 0.25, std::fabs(v - 0.18)));
    // Rounded ends turn away from the light.
    const double u = (x - 32.0) / 31.5;
    lum *= 1.0 - 0.18 * u * u * u * u;
    // A groove along the hull, a row of rivets and a darker rim.
    lum *= 1.0 - 0.22 * (1.0 - Smooth(0.0, 1.1, std::fabs(y - 24.5)));
    for (double rx : {9.0, 17.0, 47.0, 55.0})
      lum *= 1.0 - 0.3 * Smooth(1.4, 0.4, Length(x - rx, y - 18.5));
    lum *= 0.72 + 0.28 * Smooth(0.0, -2.5, bar);
    return Grey(lum, 1.05);
  }
  const double collar = ShipCollar(x, y);
  if (collar <= 0.0) {
    // The turret collar the barrel stands in.
    const double lum = Cylinder((x - 32.0) / 9.5) * (0.78 + 0.22 * Smooth(0.0, -1.5, collar));
    return Grey(lum, 1.05);
  }
  // The barrel, with a dark band below its rounded muzzle.
  double lum = Cylinder((x - 32.0) / 5.6);
  lum *= 1.0 - 0.35 * (1.0 - Smooth(0.3, 1.0, std::fabs(y - 6.0)));
  lum *= 0.75 + 0.25 * Smooth(0.0, -1.6, ShipBarrel(x, y));
  return Grey(lum, 1.05);
}

Picture PaintCannon(int w, int h, double scale) {
  Canvas c(w, h);
  FillScaled(c, scale, ShipBody, ShipShade);
  return Finish(c, true);
}

// ---- The alien, one 32 x 32 frame; the mouth opens with the frame ----

const double kEyeX[2] = {9.5, 22.5};
constexpr double kEyeY = 8.2;

double AlienFace(double x, double y) { return Ellipse(x, y, 16, 18.8, 14.6, 12.4); }
double AlienBody(double x, double y) {
  double d = AlienFace(x, y);
  for (double ex : kEyeX) d = std::min(d, Circle(x, y, ex, kEyeY, 6.6));
  return d;
}

// Painted at `scale` of its design size, `ox` pixels from the canvas's left edge.
void PaintAlienFrame(Canvas& c, int ox, int frame, double scale = 1.0) {
  auto at = [ox, scale](auto f) {
    return [f, ox, scale](double x, double y) { return f((x - ox) / scale, y / scale); };
  };
  auto shape = [ox, scale](auto f) {
    return [f, ox, scale](double x, double y) { return f((x - ox) / scale, y / scale) * scale; };
  };
  const int size = int(32 * scale);
  const Box cell{ox, 0, ox + size, size};
  // Skin: light on the brow, deep green at the chin, a darker rim all round.
  Fill(c, cell, shape(AlienBody), at([](double x, double y) {
         const double v = Clamp((y - 2.0) / 29.0, 0.0, 1.0);
         Colour k = MixColour(Rgb(150, 235, 90), Rgb(25, 115, 35), v);
         const double rim = Smooth(0.0, -2.6, AlienBody(x, y));
         k = Scale(k, 0.62 + 0.38 * rim);
         // A soft sheen on the left cheek.
         const double sheen = 1.0 - Smooth(0.0, 5.0, Length(x - 8.5, y - 17.5));
         return MixColour(k, Rgb(200, 255, 160), 0.35 * sheen);
       }));
  // Two big eyes with pupils looking down at the cannon.
  for (double ex : kEyeX) {
    Fill(c, cell, shape([ex](double x, double y) { return Circle(x, y, ex, kEyeY, 5.0); }),
         at([ex](double x, double y) {
           const double shade = Smooth(5.0, 1.0, Length(x - ex + 1.2, y - kEyeY + 1.5));
           return MixColour(Rgb(200, 210, 215), Rgb(255, 255, 255), shade);
         }));
    const double px = ex + (ex < 16 ? 0.8 : -0.8), py = kEyeY + 0.9;
    Fill(c, cell, shape([px, py](double x, double y) { return Circle(x, y, px, py, 2.4); }),
         at([](double, double) { return Rgb(8, 10, 8); }));
    Fill(c, cell,
         shape([px, py](double x, double y) { return Circle(x, y, px - 0.9, py - 0.9, 0.8); }),
         at([](double, double) { return Rgb(255, 255, 255, 0.9); }));
  }
  // Nostrils.
  for (double nx : {13.8, 18.2})
    Fill(c, cell, shape([nx](double x, double y) { return Circle(x, y, nx, 17.6, 0.8); }),
         at([](double, double) { return Rgb(20, 70, 25); }));
  if (frame == 0) {
    // A thin closed smile.
    Fill(c, cell, shape([](double x, double y) {
           const double d = Ellipse(x, y, 16, 17.5, 8.0, 6.0);
           return std::max(std::fabs(d) - 0.75, 21.0 - y);
         }),
         at([](double, double) { return Rgb(15, 45, 15); }));
    return;
  }
  // An open black mouth, wider with each frame, a tongue showing once it is wide.
  const double rx = 4.5 + 2.0 * frame, ry = 1.2 + 1.3 * frame;
  constexpr double my = 23.0;
  auto mouth = [rx, ry](double x, double y) { return Ellipse(x, y, 16, my, rx, ry); };
  Fill(c, cell, shape([&](double x, double y) { return mouth(x, y) - 0.8; }),
       at([](double, double) { return Rgb(15, 55, 20); }));
  Fill(c, cell, shape(mouth), at([](double, double) { return Rgb(5, 5, 5); }));
  if (frame >= 2)
    Fill(c, cell, shape([&](double x, double y) {
           return std::max(mouth(x, y) + 0.5, Ellipse(x, y, 16, my + ry, rx * 0.55, ry * 0.75));
         }),
         at([](double, double) { return Rgb(200, 40, 60); }));
}

// ---- Shots: the upright capsule, designed with its own centre line ----

double CapsuleShape(double x, double y, double cx, double top, double bottom, double r) {
  return Segment(x, y, cx, top + r, cx, bottom - r) - r;
}

Colour CapsuleShade(double x, double y, double cx, double top, double bottom, double r) {
  const double d = CapsuleShape(x, y, cx, top, bottom, r);
  if (d > -1.1) return Rgb(35, 85, 205);  // the outline
  const double u = (x - cx) / r;
  Colour k = MixColour(Rgb(215, 238, 255), Rgb(120, 180, 240), Clamp(u * 0.5 + 0.5, 0.0, 1.0));
  const double hl = 1.0 - Smooth(0.0, 0.35, std::fabs(u + 0.35));
  return MixColour(k, Rgb(255, 255, 255), 0.7 * hl * Smooth(bottom - 2, top + r, y));
}

// ---- Capsules, one 32 x 32 cell each ----

double StarShape(double x, double y) {
  static const std::vector<double> star = StarPolygon(16, 16.8, 15.4, 6.6, 5, -90);
  return Polygon(x, y, star);
}
double OctagonShape(double x, double y) {
  static const std::vector<double> oct = RegularPolygon(16, 16, 14.6, 8, 22.5);
  return Polygon(x, y, oct) - 0.8;
}
double BallShape(double x, double y) { return Circle(x, y, 16, 16, 14.8); }

using Shape = double (*)(double, double);
const Shape kCapsuleShapes[4] = {StarShape, OctagonShape, OctagonShape, BallShape};

void PaintCapsule(Canvas& c, int kind, int ox, int oy) {
  const Box cell{ox, oy, ox + 32, oy + 32};
  auto at = [ox, oy](auto f) {
    return [f, ox, oy](double x, double y) { return f(x - ox, y - oy); };
  };
  if (kind == 0) {
    // A yellow star with a red border and a bright centre.
    Fill(c, cell, at(StarShape), at([](double x, double y) {
           const double d = StarShape(x, y);
           if (d > -2.4) return MixColour(Rgb(230, 30, 25), Rgb(150, 10, 10), Smooth(-2.4, 0, d));
           const double glow = Smooth(8.0, 0.0, Length(x - 15, y - 15));
           return MixColour(Rgb(255, 200, 0), Rgb(255, 255, 200), glow);
         }));
    return;
  }
  if (kind == 1 || kind == 2) {
    // A red octagon with a white rim, holding shot capsules side by side.
    Fill(c, cell, at(OctagonShape), at([](double x, double y) {
           const double d = OctagonShape(x, y);
           if (d > -2.6) return MixColour(Rgb(255, 255, 255), Rgb(190, 195, 205), Smooth(4, 30, y));
           const double v = Clamp((y - 3) / 26.0, 0.0, 1.0);
           return MixColour(Rgb(235, 50, 45), Rgb(140, 10, 15), v);
         }));
    const int n = kind + 1;
    const double r = n == 2 ? 3.0 : 2.6, step = n == 2 ? 7.0 : 6.2;
    for (int i = 0; i < n; ++i) {
      const double cx = 16.0 + (i - (n - 1) * 0.5) * step;
      Fill(c, cell,
           at([cx, r](double x, double y) { return CapsuleShape(x, y, cx, 8.5, 23.5, r); }),
           at([cx, r](double x, double y) { return CapsuleShade(x, y, cx, 8.5, 23.5, r); }));
    }
    return;
  }
  // A white ball with a red "1up" across it.
  Fill(c, cell, at(BallShape), at([](double x, double y) {
         const double lit = Smooth(18.0, 2.0, Length(x - 11, y - 10));
         Colour k = MixColour(Rgb(170, 175, 190), Rgb(255, 255, 255), lit);
         return Scale(k, 0.8 + 0.2 * Smooth(0.0, -2.0, BallShape(x, y)));
       }));
  const double r = 1.3;
  const TextStyle style{0.78, 0.8, 2 * r + 0.5, 0.0};
  const double w = TextWidth("1up", style);
  const Lettering t = SetText("1up", ox + 16.0 - w * 0.5, oy + 9.2, style);
  Fill(
      c, cell, [&](double x, double y) { return StrokeDistance(t, x, y) - r; },
      [](double, double) { return Rgb(215, 20, 30); });
}

// ---- The explosion, frame by frame ----

// Orange to white-hot. Green never falls below 0.4 of red, so that the green tint of an
// alien's explosion turns the whole fireball green.
Colour FireRamp(double heat) {
  static const Colour stops[] = {Rgb(160, 68, 0), Rgb(230, 100, 4), Rgb(255, 145, 12),
                                 Rgb(255, 215, 60), Rgb(255, 255, 215)};
  const double h = Clamp(heat, 0.0, 1.0) * 4.0;
  const int i = std::min(int(h), 3);
  return MixColour(stops[i], stops[i + 1], h - i);
}

Colour FireAt(int frame, double dx, double dy) {
  const double r = Length(dx, dy);
  const double n = Fbm(dx * 0.15 + 11.0, dy * 0.15 - 5.0, 77u, 4);  // the same in every frame
  const double fine = Fbm(dx * 0.32, dy * 0.32, 4242u + uint32_t(frame) * 31u, 3);
  double heat = 0, alpha = 0;
  if (frame <= 5) {
    // A swelling ball, hotter every frame.
    const double radius = (4.5 + 1.7 * frame) * (1.0 + 0.18 * n);
    const double body = Clamp(1.0 - r / radius, 0.0, 1.0);
    heat = (0.6 + 0.08 * frame) * (0.3 + 0.7 * std::sqrt(body)) + 0.18 * fine + 0.08 * n;
    alpha = Smooth(0.0, 0.22, body);
  } else if (frame <= 7) {
    // Burst into a ragged ring, torn open in places, with a dying glow inside.
    const int k = frame - 6;
    const double ring = (10.5 + 1.8 * k) * (1.0 + 0.12 * n);
    const double band = Clamp(1.0 - std::fabs(r - ring) / (3.2 - 0.9 * k), 0.0, 1.0);
    const double torn = Smooth(-0.25, 0.2, fine + 0.6 * (band - 0.5) - 0.15 * k);
    heat = 0.35 + 0.55 * band - 0.12 * k + 0.1 * fine;
    alpha = Smooth(0.0, 0.35, band) * torn;
    const double glow = (0.3 - 0.12 * k) * Clamp(1.0 - r / ring, 0.0, 1.0);
    if (glow > alpha) {
      alpha = glow;
      heat = 0.3;
    }
  } else {
    // A few wisps drifting outward, fewer and fainter in the last frame.
    const int k = frame - 8;
    Rng rng(915u);
    for (int i = 0; i < 7; ++i) {
      const double angle = Deg(i * 360.0 / 7 + rng.Range(-20, 20));
      const double reach = rng.Range(9.5, 11.5) + 1.8 * k;
      const double size = rng.Range(2.4, 3.4) - 0.6 * k;
      const bool gone = k == 1 && (i % 3 == 1);
      // Streaked along the way it flies.
      const double ux = Cos(angle), uy = Sin(angle);
      const double px = dx - reach * ux, py = dy - reach * uy;
      const double d = Length((px * ux + py * uy) / (size * 1.7), (py * ux - px * uy) / size);
      const double puff = Clamp(1.0 - d + 0.35 * fine, 0.0, 1.0);
      if (!gone && puff > alpha) alpha = puff;
    }
    heat = 0.42 - 0.12 * k + 0.1 * fine;
    alpha *= 0.9 - 0.3 * k;
  }
  Colour col = FireRamp(heat);
  // Cooler fire also thins out, so nothing dark and muddy shows; the cell's edge stays clear.
  col.a = Clamp(alpha, 0.0, 1.0) * Smooth(0.02, 0.25, heat) * Smooth(15.0, 13.0, r);
  return col;
}

}  // namespace

Picture PaintShip() { return PaintCannon(64, 32, 1.0); }
Picture PaintLife() { return PaintCannon(32, 16, 0.5); }

Picture PaintAlien() {
  Canvas c(128, 32);
  for (int f = 0; f < 4; ++f) PaintAlienFrame(c, 32 * f, f);
  return Finish(c, true);
}

Picture PaintAlienIcon(int size) {
  Canvas c(size, size);
  PaintAlienFrame(c, 0, 2, size / 32.0);
  Picture p = ToPicture(c, true);
  BleedColour(p);
  return p;
}

Picture PaintBomb() {
  Canvas c(12, 12);
  // A glow that never reaches the collision threshold, then the hot core.
  Fill(
      c, c.all(), [](double x, double y) { return Circle(x, y, 6, 6, 5.9); },
      [](double x, double y) {
        const double r = Length(x - 6, y - 6);
        return Colour{1.0, 0.55, 0.05, 0.45 * Smooth(5.9, 3.0, r)};
      });
  Fill(
      c, c.all(), [](double x, double y) { return Circle(x, y, 6, 6, 3.6); },
      [](double x, double y) {
        const double r = Length(x - 6.6, y - 6.6) / 3.6;
        return MixColour(Rgb(255, 255, 200), Rgb(255, 140, 0), Smooth(0.35, 1.15, r));
      });
  return Finish(c, true);
}

Picture PaintBullet() {
  Canvas c(8, 16);
  Fill(
      c, c.all(), [](double x, double y) { return CapsuleShape(x, y, 4, 1, 15, 3.2); },
      [](double x, double y) { return CapsuleShade(x, y, 4, 1, 15, 3.2); });
  return Finish(c, true);
}

Picture PaintBonus() {
  Canvas c(64, 64);
  for (int k = 0; k < 4; ++k) PaintCapsule(c, k, (k % 2) * 32, (k / 2) * 32);
  return Finish(c, true);
}

Picture PaintBonusMasks() {
  Canvas c(64, 64);
  for (int k = 0; k < 4; ++k) {
    const int ox = (k % 2) * 32, oy = (k / 2) * 32;
    const Shape shape = kCapsuleShapes[k];
    Fill(
        c, Box{ox, oy, ox + 32, oy + 32},
        [shape, ox, oy](double x, double y) { return shape(x - ox, y - oy); },
        [](double, double) { return Rgb(255, 255, 255); });
  }
  return Finish(c, true);
}

Picture PaintStars() {
  Canvas c(24, 8);
  // Each dot fades to nothing inside its cell, so no edge shows when it is filtered.
  const double core[3] = {0.5, 0.9, 1.3}, reach[3] = {2.2, 2.9, 3.5};
  for (int f = 0; f < 3; ++f) {
    const double cx = 8.0 * f + 4.0;
    for (int y = 0; y < 8; ++y)
      for (int x = 8 * f; x < 8 * f + 8; ++x) {
        const double r = Length(x + 0.5 - cx, y + 0.5 - 4.0);
        const double t = Smooth(reach[f], core[f], r);
        if (t > 0) c.Over(x, y, Colour{1, 1, 1, t * t}, 1.0);
      }
  }
  Picture p = ToPicture(c, true);
  BleedColour(p);
  return p;
}

Picture PaintExplosion() {
  Canvas c(128, 96);
  for (int f = 0; f < 10; ++f) {
    const int ox = (f % 4) * 32, oy = (f / 4) * 32;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const Colour k = FireAt(f, x + 0.5 - 16.0, y + 0.5 - 16.0);
        if (k.a > 0.0) c.Over(ox + x, oy + y, k, 1.0);
      }
  }
  return Finish(c, false);
}

void BleedColour(Picture& p) {
  const int w = p.width, h = p.height;
  std::vector<uint8_t> known(size_t(w) * h);
  size_t left = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      known[size_t(y) * w + x] = p.At(x, y)[3] > 0;
      if (!known[size_t(y) * w + x]) ++left;
    }
  if (left == size_t(w) * h) return;  // nothing visible to take colour from
  std::vector<uint8_t> next = known;
  while (left > 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (known[size_t(y) * w + x]) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[size_t(ny) * w + nx]) continue;
            const uint8_t* q = p.At(nx, ny);
            for (int i = 0; i < 3; ++i) sum[i] += q[i];
            ++n;
          }
        if (n == 0) continue;
        uint8_t* d = p.At(x, y);
        for (int i = 0; i < 3; ++i) d[i] = uint8_t((sum[i] + n / 2) / n);
        next[size_t(y) * w + x] = 1;
        --left;
      }
    known = next;
  }
}

}  // namespace gfx
