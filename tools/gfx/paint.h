// The painter behind every picture: a canvas of premultiplied colour, shapes given as signed
// distances (negative inside, in pixels) so that edges come out anti-aliased, and the 8-bit
// pictures that are written to PNG. Only + - * / sqrt and floor are used on floating-point
// values, so every run, on every machine, paints the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

constexpr double kPi = 3.14159265358979323846;

double Clamp(double v, double lo, double hi);
double Mix(double a, double b, double t);
double Smooth(double e0, double e1, double v);  // smoothstep, any order of edges
double Sin(double radians);
double Cos(double radians);
double Deg(double degrees);  // to radians
double Length(double x, double y);

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;  // straight alpha, 0..1
};
Colour Rgb(int r, int g, int b, double a = 1.0);
Colour MixColour(const Colour& p, const Colour& q, double t);
Colour Scale(const Colour& c, double k);  // colour times k, alpha kept

// A rectangle of pixels, right and bottom excluded.
struct Box {
  int x0, y0, x1, y1;
};

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }
  Box all() const { return {0, 0, w_, h_}; }
  // Lays a colour over the pixel, with coverage times the colour's alpha.
  void Over(int x, int y, const Colour& c, double coverage);
  // Replaces the pixel outright.
  void Set(int x, int y, const Colour& c);
  Colour At(int x, int y) const;  // straight alpha
  // Lays another canvas over this one with its top left at (x, y).
  void Paste(const Canvas& src, int x, int y);

 private:
  int w_, h_;
  std::vector<double> p_;  // premultiplied r, g, b, a
};

// Paints every pixel of the box whose centre lies within half a pixel of the shape; dist and
// shade are called with the pixel centre (x + 0.5, y + 0.5).
template <class Dist, class Shade>
void Fill(Canvas& c, Box box, Dist dist, Shade shade) {
  if (box.x0 < 0) box.x0 = 0;
  if (box.y0 < 0) box.y0 = 0;
  if (box.x1 > c.width()) box.x1 = c.width();
  if (box.y1 > c.height()) box.y1 = c.height();
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double cover = Clamp(0.5 - dist(px, py), 0.0, 1.0);
      if (cover > 0.0) c.Over(x, y, shade(px, py), cover);
    }
}

// Signed distances.
double Circle(double x, double y, double cx, double cy, double r);
double Ellipse(double x, double y, double cx, double cy, double rx, double ry);
double Segment(double x, double y, double ax, double ay, double bx, double by);  // unsigned
double RoundBox(double x, double y, double cx, double cy, double hw, double hh, double r);
// A closed polygon given as x0, y0, x1, y1, ...
double Polygon(double x, double y, const std::vector<double>& xy);
std::vector<double> RegularPolygon(double cx, double cy, double r, int n, double startDeg);
std::vector<double> StarPolygon(double cx, double cy, double outer, double inner, int points,
                                double startDeg);

// Deterministic pseudo-random numbers (splitmix64).
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t Next();
  double Unit();                       // [0, 1)
  double Range(double lo, double hi);  // [lo, hi)

 private:
  uint64_t s_;
};

// An 8-bit picture as it goes into a PNG file: RGBA, or RGB when alpha is false.
struct Picture {
  int width = 0, height = 0;
  bool alpha = true;
  std::vector<uint8_t> bytes;  // row by row, 4 or 3 bytes a pixel
  uint8_t* At(int x, int y) { return &bytes[(size_t(y) * width + x) * (alpha ? 4 : 3)]; }
  const uint8_t* At(int x, int y) const {
    return &bytes[(size_t(y) * width + x) * (alpha ? 4 : 3)];
  }
};

Picture ToPicture(const Canvas& c, bool alpha);
// Collision pictures: every pixel of alpha 128 or more becomes fully opaque, so the body is
// solid and only the faint rim (alpha below 128) stays soft.
void Solidify(Picture& p);

bool WritePng(const std::string& path, const Picture& p);
// Any PNG, converted to 8-bit RGBA; false when it is missing or damaged.
bool ReadPng(const std::string& path, Picture& out, bool& hadAlpha);

}  // namespace gfx
