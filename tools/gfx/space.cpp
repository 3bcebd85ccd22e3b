// The background: a deep-space view made from layers of noise. A blue and violet nebula fills
// the middle around a bubble-shaped shell, orange-red clouds glow to either side, dust lanes
// cut through them and a dense field of faint stars lies over everything. Kept dark, so that
// the aliens and the text stand out against it.
#include <cmath>
#include <vector>

#include "noise.h"
#include "pictures.h"

namespace gfx {
namespace {

constexpr int kW = 1024, kH = 768;

struct Rgb3 {
  double r = 0, g = 0, b = 0;
};

Rgb3 Add(Rgb3 a, const Rgb3& b, double k) {
  a.r += b.r * k;
  a.g += b.g * k;
  a.b += b.b * k;
  return a;
}

Rgb3 Tint(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// A bump of height 1 at t = 0 falling to 0 at |t| = 1.
double Bump(double t) {
  const double u = 1.0 - t * t;
  return u > 0 ? u * u : 0.0;
}

// Light seen through a glowing spherical shell of radius `radius` and soft thickness `width`:
// the glow summed along the line of sight, so the rim is brightest and the inside softly
// filled, as a bubble blown by a star looks.
double ShellPath(double r, double radius, double width) {
  const double outer = radius + width;
  if (r >= outer) return 0.0;
  const double depth = std::sqrt(outer * outer - r * r);
  constexpr int kSteps = 48;
  double sum = 0;
  for (int i = 0; i < kSteps; ++i) {
    const double z = depth * (i + 0.5) / kSteps;
    sum += Bump((Length(r, z) - radius) / width);
  }
  return sum * depth / kSteps;
}

double Shell(double r, double radius, double width) {
  return ShellPath(r, radius, width) / ShellPath(radius, radius, width);
}

Rgb3 Sky(double x, double y) {
  const double cx = kW * 0.5, cy = kH * 0.5;
  const double px = x / 300.0, py = y / 300.0;

  // Domain-warped clouds: the warp makes the nebula swirl instead of looking like plain noise.
  const double qx = Fbm(px, py, 11u, 4), qy = Fbm(px + 5.2, py + 1.3, 12u, 4);
  const double cloud = Fbm(px + 1.2 * qx, py + 1.2 * qy, 13u, 6);
  const double ridge = 1.0 - std::fabs(Fbm(px * 1.7 + 0.8 * qx, py * 1.7 + 0.8 * qy, 20u, 5));
  const double hue = Fbm(px * 0.7 + 3.0, py * 0.7 - 2.0, 14u, 3);
  const double dust = Smooth(0.05, 0.45, Fbm(x / 140.0 + 9.0, y / 140.0, 15u, 5));

  Rgb3 c = Tint(5, 6, 16);
  c = Add(c, Tint(10, 6, 22), 0.5 + 0.5 * Fbm(x / 500.0, y / 500.0, 16u, 3));

  // The blue and violet nebula, strongest around the middle, with bright filaments.
  const double ex = (x - cx) / 480.0, ey = (y - cy) / 340.0;
  const double middle = Bump(Clamp(Length(ex, ey), 0.0, 1.0));
  const double threads = ridge * ridge * ridge * ridge * ridge * ridge;
  const double neb = (Smooth(-0.2, 0.65, cloud) + 0.6 * threads) * middle;
  const double violetShare = Smooth(-0.3, 0.4, hue);
  const Rgb3 blue = Tint(36, 76, 175), violet = Tint(118, 46, 165);
  c = Add(c,
          Rgb3{Mix(blue.r, violet.r, violetShare), Mix(blue.g, violet.g, violetShare),
               Mix(blue.b, violet.b, violetShare)},
          0.5 * neb);

  // The bubble: a thin, patchy shell, lit more strongly on its upper left.
  const double dx = x - cx, dy = y - (cy - 6.0);
  const double warp = 1.0 + 0.06 * Fbm(x / 90.0, y / 90.0, 17u, 3);
  const double br = Length(dx / 1.08, dy) / warp;
  const double shell = Shell(br, 118.0, 9.0);
  const double patch = 0.4 + 0.6 * Smooth(-0.35, 0.4, Fbm(x / 38.0, y / 38.0, 18u, 4));
  const double side = br > 0 ? 0.7 - 0.3 * (dx * 0.6 + dy * 0.8) / br : 0.7;
  c = Add(c, Tint(150, 195, 245), 0.5 * shell * patch * side);
  c = Add(c, Tint(70, 120, 200), 0.12 * Clamp(1.0 - br / 124.0, 0.0, 1.0) * (0.6 + 0.4 * cloud));
  // Gas pushed aside by the bubble glows just outside it.
  const double rim = Bump(Clamp((br - 150.0) / 60.0, -1.0, 1.0));
  c = Add(c, Tint(90, 70, 175), 0.14 * rim * (0.5 + 0.5 * cloud));

  // Orange-red clouds on either side, with brighter folds.
  const double sideL = Bump(Clamp(Length((x - 130.0) / 310.0, (y - 430.0) / 430.0), 0.0, 1.0));
  const double sideR = Bump(Clamp(Length((x - 900.0) / 290.0, (y - 320.0) / 440.0), 0.0, 1.0));
  const double red = Smooth(-0.15, 0.6, Fbm(px * 1.3 - 4.0, py * 1.3 + 7.0, 19u, 6));
  const double fold = 1.0 - std::fabs(Fbm(px * 2.2 + 3.0, py * 2.2, 21u, 5));
  const double warm = Smooth(-0.3, 0.5, hue);
  const Rgb3 ember = {Mix(0.6, 0.85, warm), Mix(0.12, 0.34, warm), Mix(0.06, 0.07, warm)};
  c = Add(c, ember, (0.45 * red + 0.45 * fold * fold * fold * fold * red) * (sideL + sideR));

  // Dark dust lanes dim everything behind them.
  const double dim = 1.0 - 0.65 * dust * (middle + sideL + sideR > 0.2 ? 1.0 : 0.5);
  c.r *= dim;
  c.g *= dim;
  c.b *= dim;
  return c;
}

void AddStar(std::vector<Rgb3>& sky, double x, double y, double radius, const Rgb3& colour,
             double bright) {
  const int reach = int(radius * 3.0) + 1;
  for (int j = int(y) - reach; j <= int(y) + reach; ++j)
    for (int i = int(x) - reach; i <= int(x) + reach; ++i) {
      if (i < 0 || j < 0 || i >= kW || j >= kH) continue;
      const double d = Length(i + 0.5 - x, j + 0.5 - y) / radius;
      // A small soft disc with a faint wide halo.
      const double k = 1.0 / (1.0 + d * d * d * d) + 0.04 / (1.0 + d * d * 0.1);
      sky[size_t(j) * kW + i] = Add(sky[size_t(j) * kW + i], colour, bright * k);
    }
}

}  // namespace

Picture PaintSpace() {
  std::vector<Rgb3> sky(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) sky[size_t(y) * kW + x] = Sky(x + 0.5, y + 0.5);

  Rng rng(0x5EA5u);
  const Rgb3 tints[4] = {Tint(255, 255, 255), Tint(200, 220, 255), Tint(255, 235, 200),
                         Tint(255, 205, 180)};
  // Mostly faint stars, so that the moving star field stands out in front of them.
  for (int n = 0; n < 14000; ++n) {
    const double x = rng.Range(0, kW), y = rng.Range(0, kH);
    const double u = rng.Unit();
    const double bright = 0.03 + 0.45 * u * u * u * u * u;
    const Rgb3& tint = tints[rng.Next() % 4];
    AddStar(sky, x, y, 0.5 + 0.4 * u * u, tint, bright);
  }
  // A few brighter ones, and the star that lights the bubble from inside.
  for (int n = 0; n < 40; ++n) {
    const double x = rng.Range(0, kW), y = rng.Range(0, kH);
    // One draw per statement: the order of a call's arguments is up to the compiler.
    const double radius = 1.1 + rng.Unit() * 0.5;
    const Rgb3& tint = tints[rng.Next() % 4];
    const double bright = 0.45 + 0.3 * rng.Unit();
    AddStar(sky, x, y, radius, tint, bright);
  }
  AddStar(sky, kW * 0.5 - 14.0, kH * 0.5 + 8.0, 1.6, Tint(220, 235, 255), 0.8);

  Picture p;
  p.width = kW;
  p.height = kH;
  p.alpha = false;
  p.bytes.resize(size_t(kW) * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb3& s = sky[size_t(y) * kW + x];
      // A soft shoulder keeps bright spots from clipping; a little dither stops banding.
      const double dither = (Hash(x, y, 321u) >> 8) / 16777216.0 - 0.5;
      const double v[3] = {s.r, s.g, s.b};
      uint8_t* d = p.At(x, y);
      for (int i = 0; i < 3; ++i) {
        const double t = v[i] / (1.0 + 0.6 * v[i]);
        const double b = std::floor(t * 1.6 * 255.0 + 0.5 + dither);
        d[i] = uint8_t(Clamp(b, i == 2 ? 3.0 : 1.0, 255.0));
      }
    }
  return p;
}

}  // namespace gfx
