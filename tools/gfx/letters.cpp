/*
 * Turns a table of pen strokes into straight segments, sets them as lines of text and measures how
 * far a point lies from the nearest stroke. The table is parsed once, at the first lookup, and
 * shared from then on. Text is set in design units times a style's scales, with y growing
 * downwards; fitting first sets it at scale 1 to measure it, then again at the chosen scales.
 * Bounds and distances belong to the centre lines, so the painter must allow for the stroke's
 * thickness itself.
 */
#include "letters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "paint.h"

namespace gfx {
namespace {

// Each letter: its width and its strokes. A stroke is "M x y" followed by "L x y" lines and
// "A cx cy rx ry from to" elliptical arcs (degrees, 0 pointing right, 90 down; the arc is
// joined to the stroke's last point). "|" starts the next stroke.
struct Design {
  char ch;
  double width;
  const char* path;
};

// Capitals and digits run from y 0 to the baseline at y 12; lower-case bodies start at 4, and p
// reaches down to 16. An arc whose second angle is smaller runs anticlockwise, as in C, from -42
// to -318.
const Design kDesigns[] = {
    {'0', 11,
     "M 0 4.8 A 4.8 4.8 4.8 4.8 180 270 L 6.2 0 A 6.2 4.8 4.8 4.8 270 360 L 11 7.2 "
     "A 6.2 7.2 4.8 4.8 0 90 L 4.8 12 A 4.8 7.2 4.8 4.8 90 180 L 0 4.8"},
    {'1', 3, "M 0 2.6 L 3 0 L 3 12"},
    {'2', 10, "A 5 3.6 5 3.6 180 380 L 0 12 L 10 12"},
    {'3', 10, "A 4.9 3 4.6 3 205 450 A 5 9 5 3 270 520"},
    {'4', 10, "M 7.5 12 L 7.5 0 L 0 8.4 L 10 8.4"},
    {'5', 10, "M 9.5 0 L 1.2 0 L 0.6 5.6 A 5 8.2 5 3.8 -135 160"},
    {'6', 10, "A 5 8 5 4 0 360 | A 5.6 7.4 5.6 7.4 180 285"},
    {'7', 10, "M 0 0 L 10 0 L 3.6 12"},
    {'8', 10, "A 5 3 4.3 3 0 360 | A 5 9 5 3 0 360"},
    {'9', 10, "A 5 4 5 4 0 360 | A 4.4 4.6 5.6 7.4 0 105"},
    {'A', 11, "M 0 12 L 4.3 0 L 6.7 0 L 11 12 | M 1.8 7.4 L 9.2 7.4"},
    {'B', 10, "M 0 6 L 7 6 A 7 9 3 3 -90 90 L 0 12 L 0 0 L 6 0 A 6 3 3 3 -90 90 L 0 6"},
    {'C', 10, "A 5.8 6 5.8 6 -42 -318"},
    {'D', 10, "M 0 0 L 0 12 L 4 12 A 4 6 6 6 90 -90 L 0 0"},
    {'E', 9, "M 9 0 L 0 0 L 0 12 L 9 12 | M 0 6 L 7.5 6"},
    {'F', 9, "M 9 0 L 0 0 L 0 12 | M 0 6 L 7.5 6"},
    {'G', 11, "A 5.8 6 5.8 6 -42 -360 L 6.6 6"},
    {'H', 10, "M 0 0 L 0 12 | M 10 0 L 10 12 | M 0 6 L 10 6"},
    {'I', 0, "M 0 0 L 0 12"},
    {'J', 8, "M 8 0 L 8 8 A 4 8 4 4 0 165"},
    {'K', 9, "M 0 0 L 0 12 | M 9 0 L 1 7 | M 3.6 4.8 L 9.5 12"},
    {'L', 8, "M 0 0 L 0 12 L 8 12"},
    {'M', 16, "M 0 12 L 0 0 L 8 9 L 16 0 L 16 12"},
    {'N', 10, "M 0 12 L 0 0 L 10 12 L 10 0"},
    {'O', 12, "A 6 6 6 6 0 360"},
    {'P', 9, "M 0 12 L 0 0 L 5.6 0 A 5.6 3.3 3.4 3.3 -90 90 L 0 6.6"},
    {'Q', 12, "A 6 6 6 6 0 360 | M 7.6 8 L 12 12"},
    {'R', 10, "M 0 12 L 0 0 L 5.6 0 A 5.6 3.3 3.4 3.3 -90 90 L 0 6.6 | M 5 6.6 L 10 12"},
    {'S', 10, "A 5 3.1 4.6 3.1 -25 -270 A 5 9.1 5 2.9 -90 155"},
    {'T', 10, "M 0 0 L 10 0 | M 5 0 L 5 12"},
    {'U', 10, "M 0 0 L 0 7 A 5 7 5 5 180 0 L 10 0"},
    {'V', 11, "M 0 0 L 5.5 12 L 11 0"},
    {'W', 16, "M 0 0 L 4 12 L 8 3 L 12 12 L 16 0"},
    {'X', 10, "M 0 0 L 10 12 | M 10 0 L 0 12"},
    {'Y', 10, "M 0 0 L 5 6.4 L 10 0 | M 5 6.4 L 5 12"},
    {'Z', 10, "M 0 0 L 10 0 L 0 12 L 10 12"},
    {'.', 0, "M 0 11 L 0 12"},
    {'-', 8, "M 0 5.5 L 8 5.5"},
    {'&', 11, "M 11 12 L 2.6 4.7 A 4.6 2.8 2.9 2.8 135 405 L 1.3 6.9 A 4.2 9 4.2 3 225 -20 L 11 6"},
    // Lower case, for the logotypes and labels.
    {'e', 9, "M 0 8 L 9 8 A 4.5 8 4.5 4 0 -315"},
    {'i', 0, "M 0 4 L 0 12 | M 0 0.6 L 0 0.8"},
    {'l', 2.5, "M 0 0 L 0 9.5 A 2.5 9.5 2.5 2.5 180 90"},
    {'n', 9, "M 0 4 L 0 12 | M 0 8 A 4.5 8 4.5 4 180 360 L 9 12"},
    {'p', 9, "M 0 4 L 0 16 | A 4.5 8 4.5 4 0 360"},
    {'r', 6, "M 0 4 L 0 12 | M 0 8.6 A 4.6 8.6 4.6 4.6 180 292"},
    {'s', 8, "A 4 6 3.6 2 -25 -270 A 4 10 4 2 -90 155"},
    {'t', 6, "M 2 1 L 2 9.5 A 4.5 9.5 2.5 2.5 180 90 L 6 12 | M 0 4.5 L 6 4.5"},
    {'u', 9, "M 0 4 L 0 8 A 4.5 8 4.5 4 180 0 L 9 4 L 9 12"},
    {'x', 8, "M 0 4 L 8 12 | M 8 4 L 0 12"},
    {'_', 8, "M 0 13.5 L 8 13.5"},
};

struct Letter {
  // A character without a design, such as the space, advances by this width and draws nothing.
  double width = 6;
  std::vector<Seg> segs;
};

Letter Parse(const Design& d) {
  Letter out;
  out.width = d.width;
  std::istringstream in(d.path);
  std::string op;
  bool have = false;
  double px = 0, py = 0;
  // Draws from the last point only if the stroke has one. After a "|" or at the start of a path,
  // the first point just sets the pen, so an arc can open a stroke without an M.
  auto lineTo = [&](double x, double y) {
    if (have) out.segs.push_back({px, py, x, y});
    px = x;
    py = y;
    have = true;
  };
  while (in >> op) {
    if (op == "|") {
      have = false;
    } else if (op == "M") {
      in >> px >> py;
      have = true;
      // A lone point still leaves a dot.
      out.segs.push_back({px, py, px, py});
    } else if (op == "L") {
      double x, y;
      in >> x >> y;
      lineTo(x, y);
    } else if (op == "A") {
      double cx, cy, rx, ry, from, to;
      in >> cx >> cy >> rx >> ry >> from >> to;
      // Keeps each step under 6 degrees: a full circle gets 60 + 2 = 62 steps of about 5.8. The 2
      // also keeps the divisor above zero for a very short arc.
      const int steps = int(std::fabs(to - from) / 6.0) + 2;
      for (int i = 0; i <= steps; ++i) {
        const double a = Deg(from + (to - from) * i / steps);
        lineTo(cx + rx * Cos(a), cy + ry * Sin(a));
      }
    } else {
      std::abort();  // a typing error in the table above
    }
  }
  return out;
}

const Letter& Find(char ch) {
  // The map is filled once and not changed afterwards, so references handed out by the lookups
  // stay valid.
  static const std::map<char, Letter> letters = [] {
    std::map<char, Letter> m;
    for (const Design& d : kDesigns) m[d.ch] = Parse(d);
    return m;
  }();
  static const Letter blank;
  const auto it = letters.find(ch);
  return it == letters.end() ? blank : it->second;
}

}  // namespace

const std::vector<Seg>& LetterStrokes(char ch) { return Find(ch).segs; }
double LetterWidth(char ch) { return Find(ch).width; }

// Spacing counts only between letters: "IE" at scale 1 with spacing 2 is 0 + 2 + 9 = 11.
double TextWidth(const std::string& text, const TextStyle& style) {
  double w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    w += LetterWidth(text[i]) * style.sx;
    if (i + 1 < text.size()) w += style.spacing;
  }
  return w;
}

Lettering SetText(const std::string& text, double x, double y, const TextStyle& style) {
  Lettering l;
  // The bounds start inside out so that the first point sets them. Text without strokes leaves
  // them that way.
  l.x0 = l.y0 = 1e30;
  l.x1 = l.y1 = -1e30;
  double pen = x;
  for (char ch : text) {
    for (const Seg& s : LetterStrokes(ch)) {
      auto place = [&](double u, double v, double& ox, double& oy) {
        // The slant shifts a point by its height above the baseline: at v 12 nothing, at v 0 with
        // slant 0.19 and sy 1.72 about 3.9 to the right.
        ox = pen + u * style.sx + style.slant * (12.0 - v) * style.sy;
        oy = y + v * style.sy;
        l.x0 = std::min(l.x0, ox);
        l.x1 = std::max(l.x1, ox);
        l.y0 = std::min(l.y0, oy);
        l.y1 = std::max(l.y1, oy);
      };
      Seg o;
      place(s.ax, s.ay, o.ax, o.ay);
      place(s.bx, s.by, o.bx, o.by);
      l.segs.push_back(o);
    }
    pen += LetterWidth(ch) * style.sx + style.spacing;
  }
  return l;
}

void Move(Lettering& l, double dx, double dy) {
  for (Seg& s : l.segs) {
    s.ax += dx;
    s.bx += dx;
    s.ay += dy;
    s.by += dy;
  }
  l.x0 += dx;
  l.x1 += dx;
  l.y0 += dy;
  l.y1 += dy;
}

Lettering FitText(const std::string& text, double x0, double y0, double x1, double y1,
                  double spacing, double slant, double stretch, TextStyle& style) {
  // The text must have strokes with both height and width, since the scales below divide by each.
  const Lettering unit = SetText(text, 0, 0, TextStyle{1, 1, 0, 0});
  const double sy = (y1 - y0) / (unit.y1 - unit.y0);
  const double letters = unit.x1 - unit.x0;
  const double room = (x1 - x0) - spacing * double(text.size() - 1) - slant * 12.0 * sy;
  // Letters fill the room unless that widens them too far. For the title, sy is 53 / 12 = 4.42, so
  // the limit is 4.42 * 1.6 = 7.07; the room would allow 313.2 / 37 = 8.46, so 7.07 wins and the
  // centring below shares out the spare width.
  const double sx = std::min(sy * stretch, room / letters);
  style = TextStyle{sx, sy, spacing, slant};
  Lettering l = SetText(text, 0, 0, style);
  Move(l, (x0 + x1) * 0.5 - (l.x0 + l.x1) * 0.5, (y0 + y1) * 0.5 - (l.y0 + l.y1) * 0.5);
  return l;
}

double CapLine(const Lettering& l, const std::string& text, const TextStyle& style) {
  const Lettering unit = SetText(text, 0, 0, TextStyle{1, 1, 0, 0});
  // Text without tall letters starts below the cap line, so that gap is taken off. "presents"
  // begins at y 1, the top of its t; fitted to 7..48 its sy is 41 / 15 = 2.73, which puts the cap
  // line at 4.27.
  return l.y0 - unit.y0 * style.sy;
}

double StrokeDistance(const Lettering& l, double x, double y) {
  double best = 1e30;
  for (const Seg& s : l.segs) {
    // Cheap rejection before the exact distance.
    const double lx = s.ax < s.bx ? s.ax : s.bx, hx = s.ax < s.bx ? s.bx : s.ax;
    const double ly = s.ay < s.by ? s.ay : s.by, hy = s.ay < s.by ? s.by : s.ay;
    const double dx = x < lx ? lx - x : (x > hx ? x - hx : 0.0);
    const double dy = y < ly ? ly - y : (y > hy ? y - hy : 0.0);
    // The gap to the segment's box along either axis is never more than the true distance, so a
    // segment skipped here could not have been nearer.
    if (dx >= best || dy >= best) continue;
    const double d = Segment(x, y, s.ax, s.ay, s.bx, s.by);
    if (d < best) best = d;
  }
  return best;
}

}  // namespace gfx
