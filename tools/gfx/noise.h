// Smooth noise for clouds, fire and stone: value noise and gradient noise on a hashed integer
// lattice, and their sums over octaves (fbm). Pure functions of position and seed.
#pragma once
#include <cstdint>

namespace gfx {

uint32_t Hash(int32_t x, int32_t y, uint32_t seed);
double ValueNoise(double x, double y, uint32_t seed);     // 0..1
double GradientNoise(double x, double y, uint32_t seed);  // about -1..1
// Octaves of gradient noise, each twice as fine and half as strong; about -1..1.
double Fbm(double x, double y, uint32_t seed, int octaves);
// The same with value noise; 0..1.
double ValueFbm(double x, double y, uint32_t seed, int octaves);

}  // namespace gfx
