#include "effects.h"

#include "dsp.h"

namespace snd {
namespace {

// Every effect leaves at least 1 dB of headroom and starts and ends on silence.
constexpr double kPeak = 0.89;

double Length(const Effect& fx) { return fx.frames / static_cast<double>(fx.rate); }

// A buffer of the effect's length filled with sample(t), t in seconds, in order.
template <class Sample>
std::vector<double> Each(const Effect& fx, Sample&& sample) {
  std::vector<double> v(static_cast<size_t>(fx.frames));
  for (size_t i = 0; i < v.size(); ++i) v[i] = sample(static_cast<double>(i) / fx.rate);
  return v;
}

// Takes out any offset, softens the first few milliseconds and the tail so neither end clicks,
// then normalises to `peak`.
std::vector<double> Finish(std::vector<double> v, double rate, double fade_out,
                           double peak = kPeak) {
  OnePole offset;
  offset.Set(20.0, rate);
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    v[i] = offset.High(v[i]);
    const double head = static_cast<double>(i) / rate;
    const double tail = static_cast<double>(n - 1 - i) / rate;
    v[i] *= FadeIn(head, 0.002) * FadeIn(tail, fade_out);
  }
  Normalise(v, peak);
  return v;
}

// A short laser shot: a bright pulse that dives in pitch, with a burst of hiss at the start.
std::vector<double> Fire(const Effect& fx) {
  Osc a, b(0.3);
  Svf lp;
  Noise noise(11);
  const auto v = Each(fx, [&](double t) {
    const double hz = 240.0 + 1900.0 * Exp(-t / 0.055);
    const double tone = 0.6 * a.Pulse(hz, fx.rate, 0.35) + 0.4 * b.Saw(hz * 1.007, fx.rate);
    lp.Set(500.0 + 4200.0 * Exp(-t / 0.07), fx.rate, 0.3);
    const double body = lp.Run(tone).low;
    const double hiss = 0.5 * noise.White() * Exp(-t / 0.006);
    return (body + hiss) * Exp(-t / 0.12);
  });
  return Finish(v, fx.rate, 0.06);
}

// The cannon's end: a deep thump under a roar of darkening noise and crackle.
std::vector<double> ShipExplosion(const Effect& fx) {
  Osc thump;
  Svf roar;
  OnePole rumble;
  rumble.Set(110.0, fx.rate);
  Noise noise(23);
  double crackle = 0.0;
  const auto v = Each(fx, [&](double t) {
    const double white = noise.White();
    roar.Set(180.0 + 2800.0 * Exp(-t / 0.12), fx.rate, 0.25);
    const double dark = roar.Run(white).low;
    const double low = rumble.Low(white) * 6.0;
    if (noise.Uniform() < 0.02 * Exp(-t / 0.4)) crackle = noise.White();
    crackle *= 0.9;
    const double boom = thump.Sine(36.0 + 90.0 * Exp(-t / 0.07), fx.rate) * Exp(-t / 0.18);
    const double mix = 0.9 * dark + 0.8 * low + 0.35 * crackle + 1.1 * boom;
    return Tanh(1.6 * mix * Exp(-t / 0.33));
  });
  return Finish(v, fx.rate, 0.12);
}

// An alien bursting: held noise whose steps lengthen (the pitch of the crunch drops), a falling
// zap under it, and a coarse quantiser for grit.
std::vector<double> AlienExplosion(const Effect& fx) {
  Osc zap;
  Svf band;
  OnePole smooth;
  smooth.Set(4500.0, fx.rate);
  Noise noise(37);
  double held = 0.0;
  double hold_left = 0.0;
  const auto v = Each(fx, [&](double t) {
    if (--hold_left <= 0) {
      held = noise.White();
      hold_left = 1.0 + 9.0 * t / Length(fx);
    }
    band.Set(300.0 + 2200.0 * Exp(-t / 0.12), fx.rate, 0.45);
    const Svf::Out f = band.Run(held);
    const double buzz = zap.Pulse(70.0 + 800.0 * Exp(-t / 0.045), fx.rate, 0.5);
    const double level = Exp(-t / 0.08) + 0.25 * Exp(-t / 0.2);
    const double x = 0.9 * f.band + 0.6 * f.low + 0.35 * buzz * Exp(-t / 0.08);
    // The crunch: a coarse quantiser, its steps shrinking with the level so the tail fades.
    const double step = 0.12;
    return Tanh(2.0 * smooth.Low(std::floor(x / step + 0.5) * step * level));
  });
  return Finish(v, fx.rate, 0.05);
}

struct Tone {
  double start, length, note;
};

// Pulse notes with an octave-down triangle under them; the last may ring with vibrato.
void PlayTones(std::vector<double>& v, double rate, const std::vector<Tone>& tones, double decay) {
  const Adsr env{0.002, 0.06, 0.55, 0.03};
  for (const Tone& tone : tones) {
    Osc top, under;
    const double hz = NoteHz(tone.note);
    const size_t first = static_cast<size_t>(tone.start * rate);
    for (size_t i = first; i < v.size(); ++i) {
      const double t = static_cast<double>(i - first) / rate;
      if (t > tone.length + env.release) break;
      const double wobble = 1.0 + 0.006 * Sin(kTwoPi * 6.0 * t) * Clamp(t * 4.0 - 0.4, 0.0, 1.0);
      const double level = env.At(t, tone.length) * Exp(-t / decay);
      v[i] += level * (0.7 * top.Pulse(hz * wobble, rate, 0.25) +
                       0.5 * under.Triangle(hz * wobble / 2, rate));
    }
  }
}

// A bright rising jingle, five quick notes and a held top note.
std::vector<double> Life(const Effect& fx) {
  std::vector<double> v(static_cast<size_t>(fx.frames));
  const double step = 0.068;
  std::vector<Tone> tones;
  const double notes[] = {79, 84, 88, 91, 96};  // G5 C6 E6 G6 C7
  for (int k = 0; k < 5; ++k) tones.push_back({k * step, step * 0.85, notes[k]});
  tones.push_back({5 * step, Length(fx) - 5 * step, 96});
  tones.push_back({5 * step, Length(fx) - 5 * step, 91});
  PlayTones(v, fx.rate, tones, 0.35);
  OnePole soft;
  soft.Set(3400.0, fx.rate);
  for (double& x : v) x = soft.Low(x);
  return Finish(v, fx.rate, 0.08);
}

// A climbing arpeggio of major chords (root, third, fifth, octave) that rises over two seconds,
// the pulse width breathing and a fifth joining in the second half.
std::vector<double> Sweep(const Effect& fx, double from, double to, double step, bool up) {
  const double offsets[] = {0, 4, 7, 12};
  Osc lead, fifth;
  Svf lp;
  return Each(fx, [&](double t) {
    const double u = t / Length(fx);
    const int k = static_cast<int>(t / step) % 4;
    const double note = from + (to - from) * u + offsets[up ? k : 3 - k];
    const double hz = NoteHz(note) * (1.0 + 0.004 * Sin(kTwoPi * 5.5 * t));
    const double width = 0.2 + 0.2 * (0.5 + 0.5 * Sin(kTwoPi * 0.9 * t));
    double x = lead.Pulse(hz, fx.rate, width);
    if (up) x += 0.4 * Clamp(u * 2.5 - 1.0, 0.0, 1.0) * fifth.Saw(hz * 1.4983, fx.rate);
    lp.Set(hz * 3.0 + 700.0, fx.rate, 0.25);
    const double swell = up ? 0.75 + 0.25 * u : Exp(-t / 0.3);
    return lp.Run(x).low * swell;
  });
}

// 3 dB under the others: two seconds of a dense chord would otherwise be the loudest sound of
// the game, louder than an explosion and four times as long.
std::vector<double> PowerUp(const Effect& fx) {
  return Finish(Sweep(fx, 45, 84, 1.0 / 16, true), fx.rate, 0.3, kPeak * 0.708);
}

std::vector<double> PowerDown(const Effect& fx) {
  return Finish(Sweep(fx, 84, 50, 1.0 / 28, false), fx.rate, 0.06);
}

// A sparkling chime: a fast run of bell tones (inharmonic FM), a scatter of tiny high pings
// and a short echo.
std::vector<double> Bonus(const Effect& fx) {
  const double rate = fx.rate;
  std::vector<double> v(static_cast<size_t>(fx.frames));
  const double notes[] = {84, 88, 91, 96, 100, 103};  // C6 E6 G6 C7 E7 G7
  for (int k = 0; k < 6; ++k) {
    const double hz = NoteHz(notes[k]);
    const size_t first = static_cast<size_t>(k * 0.055 * rate);
    Osc carrier, modulator;
    for (size_t i = first; i < v.size(); ++i) {
      const double t = static_cast<double>(i - first) / rate;
      const double index = 2.2 * Exp(-t / 0.12);
      const double mod = modulator.Sine(hz * 3.5, rate) * index;
      const double bell = Sin(kTwoPi * carrier.phase() + mod);
      carrier.Sine(hz, rate);
      v[i] += 0.5 * bell * FadeIn(t, 0.001) * Exp(-t / 0.45);
    }
  }
  Noise noise(53);
  for (int k = 0; k < 40; ++k) {
    const double start = noise.Uniform() * 1.1;
    const double hz = 2500.0 + noise.Uniform() * 5000.0;
    const double level = 0.12 + 0.1 * noise.Uniform();
    const size_t first = static_cast<size_t>(start * rate);
    Osc ping(noise.Uniform());
    for (size_t i = first; i < v.size() && i < first + static_cast<size_t>(0.2 * rate); ++i) {
      const double t = static_cast<double>(i - first) / rate;
      v[i] += level * ping.Sine(hz, rate) * FadeIn(t, 0.002) * Exp(-t / 0.035) * (1.0 - t / 0.2);
    }
  }
  const size_t delay = static_cast<size_t>(0.09 * rate);
  for (size_t i = delay; i < v.size(); ++i) v[i] += 0.3 * v[i - delay];
  return Finish(v, rate, 0.25);
}

}  // namespace

const std::vector<Effect>& Effects() {
  static const std::vector<Effect> effects = {
      {"Fire.wav", 11025, 16, 5266, Fire},
      {"ShipExplosion.wav", 8000, 8, 7312, ShipExplosion},
      {"AlienExplosion.wav", 11025, 16, 4749, AlienExplosion},
      {"Life.wav", 8000, 8, 6484, Life},
      {"PowerUp.wav", 11025, 16, 22490, PowerUp},
      {"PowerDown.wav", 8000, 8, 3642, PowerDown},
      {"Bonus.wav", 22100, 16, 34560, Bonus},
  };
  return effects;
}

}  // namespace snd
