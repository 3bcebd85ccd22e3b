// The building blocks of every sound: deterministic maths, noise, band-limited oscillators,
// filters and envelopes. The transcendental functions are our own polynomials over + - * /
// and floor, so that a run on any machine computes the same samples and therefore writes
// the same bytes.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace snd {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kLn2 = 0.69314718055994530942;

inline double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline double Sin(double x) {
  // Reduce to [-pi, pi], then fold onto [-pi/2, pi/2] where the odd series converges fast.
  double r = x - std::floor(x / kTwoPi + 0.5) * kTwoPi;
  if (r > kPi / 2) r = kPi - r;
  if (r < -kPi / 2) r = -kPi - r;
  const double r2 = r * r;
  return r * (1.0 + r2 * (-1.0 / 6 +
                          r2 * (1.0 / 120 +
                                r2 * (-1.0 / 5040 +
                                      r2 * (1.0 / 362880 +
                                            r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800.0)))))));
}
inline double Cos(double x) { return Sin(x + kPi / 2); }
inline double Tan(double x) { return Sin(x) / Cos(x); }

inline double Exp(double x) {
  if (x < -700) return 0.0;
  if (x > 700) x = 700;
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;  // |r| <= ln2 / 2
  const double sum =
      1.0 +
      r * (1.0 + r * (1.0 / 2 +
                      r * (1.0 / 6 +
                           r * (1.0 / 24 +
                                r * (1.0 / 120 +
                                     r * (1.0 / 720 +
                                          r * (1.0 / 5040 +
                                               r * (1.0 / 40320 + r * (1.0 / 362880 +
                                                                       r * (1.0 / 3628800))))))))));
  // 2^k straight into the exponent bits (|k| stays within the normal range).
  return sum * std::bit_cast<double>(static_cast<uint64_t>(static_cast<int64_t>(k) + 1023) << 52);
}
inline double Tanh(double x) {
  if (x > 20) return 1.0;
  if (x < -20) return -1.0;
  const double e = Exp(2 * x);
  return (e - 1) / (e + 1);
}
// Frequency of a MIDI note number (69 is A at 440 Hz); fractional numbers bend.
inline double NoteHz(double note) { return 440.0 * Exp((note - 69.0) / 12.0 * kLn2); }
inline double DbGain(double db) { return Exp(db / 20.0 * 2.302585092994046); }

// A small, fast generator (xorshift64*), seeded per sound or per drum hit.
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (state_ == 0) state_ = 1;
  }
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double White() { return Uniform() * 2.0 - 1.0; }  // -1 .. 1

 private:
  uint64_t state_;
};

// Correction that takes the aliasing step out of a naive saw or pulse edge.
inline double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A phase accumulator with band-limited waveforms; frequency may change every sample.
class Osc {
 public:
  explicit Osc(double phase = 0.0) : phase_(phase) {}
  double Saw(double hz, double rate) {
    const double dt = hz / rate;
    const double v = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
    Advance(dt);
    return v;
  }
  double Pulse(double hz, double rate, double width) {
    const double dt = hz / rate;
    double second = phase_ + 1.0 - width;
    second -= std::floor(second);
    double v = phase_ < width ? 1.0 : -1.0;
    v += PolyBlep(phase_, dt) - PolyBlep(second, dt);
    Advance(dt);
    return v - (2.0 * width - 1.0);  // no DC, whatever the width
  }
  double Sine(double hz, double rate) {
    const double v = Sin(kTwoPi * phase_);
    Advance(hz / rate);
    return v;
  }
  // A triangle made by integrating the band-limited square: soft and nearly alias-free.
  double Triangle(double hz, double rate) {
    const double dt = hz / rate;
    const double sq = Pulse(hz, rate, 0.5);
    tri_ = tri_ * (1.0 - 0.5 * dt) + 4.0 * dt * sq;
    return tri_;
  }
  double phase() const { return phase_; }

 private:
  void Advance(double dt) {
    phase_ += dt;
    phase_ -= std::floor(phase_);
  }
  double phase_;
  double tri_ = 0.0;
};

// State-variable filter (trapezoidal): low, band and high outputs of one input.
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  void Set(double hz, double rate, double resonance) {
    const double g = Tan(kPi * Clamp(hz, 10.0, rate * 0.45) / rate);
    k_ = 2.0 - 2.0 * Clamp(resonance, 0.0, 0.98);
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  Out Run(double x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, x - k_ * v1 - v2};
  }

 private:
  double k_ = 2.0, a1_ = 1.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
};

// One-pole smoothing low-pass; High() gives the complementary high-pass.
class OnePole {
 public:
  void Set(double hz, double rate) { a_ = 1.0 - Exp(-kTwoPi * hz / rate); }
  double Low(double x) { return y_ += a_ * (x - y_); }
  double High(double x) { return x - Low(x); }

 private:
  double a_ = 1.0, y_ = 0.0;
};

// Attack, decay, sustain and release, in seconds; the release ends at exactly zero so that a
// note's last sample is silence.
struct Adsr {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;

  double At(double t, double gate) const {
    if (t < gate) return Held(t);
    const double u = t - gate;
    if (u >= release) return 0.0;
    const double x = u / release;
    return Held(gate) * Exp(-4.0 * x) * (1.0 - x);
  }
  double Held(double t) const {
    if (t < attack) return t / attack;
    const double u = t - attack;
    return sustain + (1.0 - sustain) * Exp(-u / decay);
  }
};

// A raised-cosine ramp from 0 to 1 over `length` seconds.
inline double FadeIn(double t, double length) {
  if (t >= length) return 1.0;
  if (t <= 0) return 0.0;
  return 0.5 - 0.5 * Cos(kPi * t / length);
}

// Scales a buffer so that its largest magnitude is `peak`.
inline void Normalise(std::vector<double>& v, double peak) {
  double m = 0.0;
  for (double x : v) m = std::fmax(m, std::fabs(x));
  if (m <= 0.0) return;
  const double g = peak / m;
  for (double& x : v) x *= g;
}

}  // namespace snd
