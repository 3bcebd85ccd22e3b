/*
 * Gives repeatable noise by hashing the four corners of the unit cell around a point and blending
 * the results with a smooth weight. Value noise reads a hash as a height, gradient noise as one of
 * eight directions. The two fbm functions feed one or the other to a shared octave sum.
 */
#include "noise.h"

#include <cmath>

namespace gfx {
namespace {

// Slope and curvature are both zero at 0 and 1, so neighbouring cells meet without a crease.
double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Eight unit directions, spelled out so that no library rounding enters.
const double kGrad[8][2] = {
    {1, 0},  {0.70710678, 0.70710678},   {0, 1},  {-0.70710678, 0.70710678},
    {-1, 0}, {-0.70710678, -0.70710678}, {0, -1}, {0.70710678, -0.70710678}};

}  // namespace

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

double ValueNoise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  const double tx = Fade(x - fx), ty = Fade(y - fy);
  // The top 24 bits over 2^24 - 1, so both 0 and 1 can occur.
  auto v = [&](int32_t dx, int32_t dy) { return (Hash(ix + dx, iy + dy, seed) >> 8) / 16777215.0; };
  const double a = v(0, 0) + (v(1, 0) - v(0, 0)) * tx;
  const double b = v(0, 1) + (v(1, 1) - v(0, 1)) * tx;
  return a + (b - a) * ty;
}

double GradientNoise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  const double rx = x - fx, ry = y - fy;
  auto g = [&](int32_t dx, int32_t dy) {
    const double* d = kGrad[Hash(ix + dx, iy + dy, seed) & 7u];
    return d[0] * (rx - dx) + d[1] * (ry - dy);
  };
  const double tx = Fade(rx), ty = Fade(ry);
  const double a = g(0, 0) + (g(1, 0) - g(0, 0)) * tx;
  const double b = g(0, 1) + (g(1, 1) - g(0, 1)) * tx;
  // At a cell's centre each corner is 0.707 away, so the blend reaches about 0.707 there; the
  // factor brings that to 1.
  return (a + (b - a) * ty) * 1.414;
}

namespace {

// Octaves, each twice as fine and half as strong, each turned and shifted a little so that the
// lattice never shows.
template <class Noise>
double Octaves(double x, double y, uint32_t seed, uint32_t seedStep, double shiftX, double shiftY,
               int octaves, Noise noise) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * noise(x, y, seed + uint32_t(i) * seedStep);
    norm += amp;
    // Turns by about 37 degrees and doubles in one step, since 1.6 * 1.6 + 1.2 * 1.2 = 4.
    const double nx = x * 1.6 - y * 1.2, ny = x * 1.2 + y * 1.6;
    x = nx + shiftX;
    y = ny + shiftY;
    amp *= 0.5;
  }
  // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; octaves must be at least 1, or this divides
  // zero by zero.
  return sum / norm;
}

}  // namespace

double Fbm(double x, double y, uint32_t seed, int octaves) {
  return Octaves(x, y, seed, 1013u, 17.3, -9.1, octaves, GradientNoise);
}

double ValueFbm(double x, double y, uint32_t seed, int octaves) {
  return Octaves(x, y, seed, 7919u, 31.7, 5.3, octaves, ValueNoise);
}

}  // namespace gfx
