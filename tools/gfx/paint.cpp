/*
 * Turns shapes into pixels and pixels into PNG files. The distance functions say how far a point
 * lies from an edge, Fill makes coverage of that, and the canvas blends the colours in
 * premultiplied doubles. ToPicture then divides the alpha out again and rounds to bytes, which
 * WritePng stores; ReadPng goes the other way, from a file to an RGBA picture.
 */
#include "paint.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gfx {

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
double Mix(double a, double b, double t) { return a + (b - a) * t; }
// With e0 above e1 the ramp falls: Smooth(88, 8, v) is 0 at 88 and 1 at 8. The edges must differ,
// as their difference is the divisor.
double Smooth(double e0, double e1, double v) {
  const double t = Clamp((v - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Our own sine, so that no library's rounding can change a picture: reduce to [-pi/2, pi/2]
// and sum the series far enough for doubles.
double Sin(double x) {
  const double turn = 2.0 * kPi;
  // Takes off the nearest whole number of turns: 5 becomes 5 - 6.283 = -1.283. The two folds below
  // use sin(pi - x) = sin(x).
  x -= std::floor(x / turn + 0.5) * turn;
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  const double x2 = x * x;
  double term = x, sum = x;
  for (int n = 1; n < 12; ++n) {
    // Each term comes from the one before, so no factorials are needed: n = 1 turns x into -x^3 /
    // 6.
    term *= -x2 / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}
double Cos(double x) { return Sin(x + kPi / 2); }
double Deg(double degrees) { return degrees * (kPi / 180.0); }
double Length(double x, double y) { return std::sqrt(x * x + y * y); }

Colour Rgb(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
Colour MixColour(const Colour& p, const Colour& q, double t) {
  return {Mix(p.r, q.r, t), Mix(p.g, q.g, t), Mix(p.b, q.b, t), Mix(p.a, q.a, t)};
}
Colour Scale(const Colour& c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Canvas::Canvas(int width, int height) : w_(width), h_(height), p_(size_t(width) * height * 4) {}

void Canvas::Over(int x, int y, const Colour& c, double coverage) {
  // Pixels off the canvas are dropped, which lets Paste hang a picture over the edge. At has no
  // such check, so its callers must stay inside.
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  double* d = &p_[(size_t(y) * w_ + x) * 4];
  const double a = Clamp(c.a * coverage, 0.0, 1.0);
  const double keep = 1.0 - a;
  d[0] = Clamp(c.r, 0.0, 1.0) * a + d[0] * keep;
  d[1] = Clamp(c.g, 0.0, 1.0) * a + d[1] * keep;
  d[2] = Clamp(c.b, 0.0, 1.0) * a + d[2] * keep;
  d[3] = a + d[3] * keep;
}

void Canvas::Set(int x, int y, const Colour& c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  double* d = &p_[(size_t(y) * w_ + x) * 4];
  const double a = Clamp(c.a, 0.0, 1.0);
  d[0] = Clamp(c.r, 0.0, 1.0) * a;
  d[1] = Clamp(c.g, 0.0, 1.0) * a;
  d[2] = Clamp(c.b, 0.0, 1.0) * a;
  d[3] = a;
}

Colour Canvas::At(int x, int y) const {
  const double* d = &p_[(size_t(y) * w_ + x) * 4];
  // An empty pixel has no colour to recover, and dividing by its alpha would be a division by
  // zero.
  if (d[3] <= 0.0) return {0, 0, 0, 0};
  return {d[0] / d[3], d[1] / d[3], d[2] / d[3], d[3]};
}

void Canvas::Paste(const Canvas& src, int x, int y) {
  for (int sy = 0; sy < src.height(); ++sy)
    for (int sx = 0; sx < src.width(); ++sx) {
      const Colour c = src.At(sx, sy);
      if (c.a > 0.0) Over(x + sx, y + sy, c, 1.0);
    }
}

double Circle(double x, double y, double cx, double cy, double r) {
  return Length(x - cx, y - cy) - r;
}

// A close estimate of the distance to an ellipse (exact on circles), good for edges.
double Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double px = x - cx, py = y - cy;
  const double k0 = Length(px / rx, py / ry);
  const double k1 = Length(px / (rx * rx), py / (ry * ry));
  // At the very centre the estimate below would be 0 / 0; the nearest edge is the shorter radius
  // away.
  if (k1 <= 0.0) return -(rx < ry ? rx : ry);
  // On a circle k0 = d / r and k1 = d / r^2, so this comes to d - r exactly.
  return k0 * (k0 - 1.0) / k1;
}

double Segment(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  // t is where the point projects onto the line, 0 at a and 1 at b; a segment of no length acts as
  // a point.
  double t = len2 > 0.0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0;
  t = Clamp(t, 0.0, 1.0);
  return Length(x - (ax + dx * t), y - (ay + dy * t));
}

double RoundBox(double x, double y, double cx, double cy, double hw, double hh, double r) {
  // Measures from a box shrunk by r, then takes r off again. With hw = hh = 10 and r = 2, a point
  // 12 right of the centre has qx = 4, qy = -8 and distance 4 - 2 = 2.
  const double qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
  const double ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
  const double in = qx > qy ? qx : qy;
  return Length(ox, oy) + (in < 0 ? in : 0) - r;
}

double Polygon(double x, double y, const std::vector<double>& xy) {
  const size_t n = xy.size() / 2;
  double best = 1e30;
  bool inside = false;
  // j trails i by one corner and starts at the last, which closes the outline.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    const double d = Segment(x, y, xi, yi, xj, yj);
    if (d < best) best = d;
    // Counts the edges crossed by a ray to the right; an odd count means inside. The one-sided
    // test counts a shared corner once and skips level edges, so yj - yi is never zero here.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside ? -best : best;
}

std::vector<double> RegularPolygon(double cx, double cy, double r, int n, double startDeg) {
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) {
    // As y grows downwards, angles run clockwise on screen and a start of -90 puts the first
    // corner at the top.
    const double a = Deg(startDeg + 360.0 * i / n);
    xy.push_back(cx + r * Cos(a));
    xy.push_back(cy + r * Sin(a));
  }
  return xy;
}

std::vector<double> StarPolygon(double cx, double cy, double outer, double inner, int points,
                                double startDeg) {
  std::vector<double> xy;
  for (int i = 0; i < points * 2; ++i) {
    // Tips and notches alternate, so five points make ten corners 36 degrees apart.
    const double a = Deg(startDeg + 180.0 * i / points);
    const double r = (i % 2 == 0) ? outer : inner;
    xy.push_back(cx + r * Cos(a));
    xy.push_back(cy + r * Sin(a));
  }
  return xy;
}

uint64_t Rng::Next() {
  uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// Keeps the top 53 bits, as many as a double holds exactly, so the result stays below 1.
double Rng::Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

static uint8_t Byte(double v) { return uint8_t(std::floor(Clamp(v, 0.0, 1.0) * 255.0 + 0.5)); }

Picture ToPicture(const Canvas& c, bool alpha) {
  Picture p;
  p.width = c.width();
  p.height = c.height();
  p.alpha = alpha;
  p.bytes.resize(size_t(p.width) * p.height * (alpha ? 4 : 3));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // This is straight colour, so without alpha a half-covered pixel keeps its full colour
      // instead of darkening.
      const Colour k = c.At(x, y);
      uint8_t* d = p.At(x, y);
      d[0] = Byte(k.r);
      d[1] = Byte(k.g);
      d[2] = Byte(k.b);
      if (alpha) d[3] = Byte(k.a);
    }
  return p;
}

// Needs an RGBA picture: in an RGB one, index 3 would be the next pixel's red.
void Solidify(Picture& p) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y)[3] >= 128) p.At(x, y)[3] = 255;
}

// Fixed compression settings and no time chunk: the same picture gives the same file.
bool WritePng(const std::string& path, const Picture& p) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in any png call below also
  // ends in this cleanup.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  png_set_compression_mem_level(png, 8);
  png_set_compression_strategy(png, 0);
  png_set_compression_window_bits(png, 15);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8,
               p.alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  const size_t stride = size_t(p.width) * (p.alpha ? 4 : 3);
  for (int y = 0; y < p.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&p.bytes[stride * size_t(y)]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes, so a full disk may only show here.
  return std::fclose(f) == 0;
}

bool ReadPng(const std::string& path, Picture& out, bool& hadAlpha) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Must be read before the next line overwrites the file's own format with the one wanted.
  hadAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  if (image.width == 0 || image.height == 0 || image.width > 8192 || image.height > 8192) {
    png_image_free(&image);
    return false;
  }
  out.width = int(image.width);
  out.height = int(image.height);
  out.alpha = true;
  out.bytes.assign(PNG_IMAGE_SIZE(image), 0);
  // On failure out has already been resized, so its contents count only when this function returns
  // true.
  if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace gfx
