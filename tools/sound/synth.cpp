// The instruments and the mixing desk. Every note is rendered on its own and added into loop
// buses at its position modulo the loop's length, so a tail that rings past the last frame
// lands on the first ones; the echo runs twice round the end of the loop and the chorus reads
// its delay line circularly, so the effects are seamless too.
#include <cstdio>

#include "dsp.h"
#include "music.h"

namespace snd {
namespace {

// Turns a list of score events into one stereo loop. Perform takes the events one by one: Render
// picks an instrument that returns a mono buffer, PatchOf supplies the mix settings, and AddInto
// sums the buffer into the dry left and right channels and into two mono send buses. Once the last
// note is in, Echo and Chorus read those finished sends and add their output to the same channels.
// Master is a separate last step that scales the finished loop. Instruments leave velocity and
// panning to Perform, so their buffers carry tone and envelope alone.
constexpr double kRate = kMusicRate;
constexpr int64_t kFrames = kMusicFrames;

double Seconds(int32_t steps) { return steps * static_cast<double>(kStepFrames) / kRate; }
// The extra frame makes up for the cast rounding down, and gives even a zero duration one frame.
size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate) + 1; }

// 1 while the note is held, then down to exactly 0 over `release` seconds.
double Release(double t, double gate, double release) {
  if (t < gate) return 1.0;
  // The exponential alone would still be at about 0.018 when x reaches 1 and would end in a click;
  // the linear factor takes it to zero. Halfway through, at x = 0.5, the level is 0.135 * 0.5,
  // about 0.07.
  const double x = (t - gate) / release;
  return x >= 1.0 ? 0.0 : Exp(-4.0 * x) * (1.0 - x);
}

// A gentle vibrato that fades in once a note has been held for a moment.
double Vibrato(double t, double depth) {
  // The result multiplies a frequency. The depth is zero up to 0.15 s and full from 0.45 s, so
  // quick notes stay steady: at 0.18 s it has reached a tenth.
  return 1.0 + depth * Sin(kTwoPi * 5.5 * t) * Clamp((t - 0.15) / 0.3, 0.0, 1.0);
}

// A ratio of 2^(c/1200): 1200 cents gives 2. Callers multiply by it to tune up and divide by it to
// tune down by the same interval.
double Cents(double c) { return Exp(c / 1200.0 * kLn2); }

using Samples = std::vector<double>;

Samples Lead(const Event& e) {
  // The gate closes a little before the written length, which separates repeated notes, while the
  // release still overlaps the start of the next one. The buffer ends at gate plus release, so the
  // envelope has to be silent by then.
  const double gate = Seconds(e.length) * 0.92;
  const Adsr env{0.006, 0.25, 0.75, 0.12};
  Samples out(Frames(gate + env.release));
  const double hz = NoteHz(e.note);
  Osc a, b(0.37), sub(0.11);
  Svf lp;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = hz * Vibrato(t, 0.012);
    const double x = 0.5 * a.Saw(f * Cents(6), kRate) + 0.5 * b.Saw(f / Cents(6), kRate) +
                     0.25 * sub.Pulse(f / 2, kRate, 0.5);
    // The filter is retuned on one sample in eight to save work. Sample 0 is among them, so the
    // cutoff is set before the first Run. For A4 at brightness 1 it starts at 660 + 5200 = 5860 Hz
    // and sinks towards 3260 Hz.
    if (i % 8 == 0) {
      lp.Set(hz * 1.5 + (1200.0 + 4000.0 * e.bright) * (0.5 + 0.5 * Exp(-t / 0.25)), kRate, 0.25);
    }
    out[i] = lp.Run(x).low * env.At(t, gate);
  }
  return out;
}

Samples Square(const Event& e) {
  const double gate = Seconds(e.length) * 0.9;
  const Adsr env{0.004, 0.18, 0.7, 0.1};
  Samples out(Frames(gate + env.release));
  const double hz = NoteHz(e.note);
  Osc a, b(0.25);
  Svf lp;
  lp.Set(hz * 2 + 1500.0 + 2500.0 * e.bright, kRate, 0.15);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = hz * Vibrato(t, 0.01);
    // The pulse width drifts between 0.20 and 0.44, which keeps a held note moving although the
    // filter stays fixed for the whole note. The triangle adds the octave above.
    const double x =
        a.Pulse(f, kRate, 0.32 + 0.12 * Sin(kTwoPi * 0.7 * t)) + 0.3 * b.Triangle(f * 2, kRate);
    out[i] = lp.Run(x).low * env.At(t, gate);
  }
  return out;
}

// Two-operator FM with an inharmonic modulator: a glassy bell that rings on after release.
Samples Bell(const Event& e) {
  const double gate = Seconds(e.length);
  // The 0.6 s tail here must match the release time passed to Release below, or the ring is cut
  // off or followed by silence.
  Samples out(Frames(gate + 0.6));
  const double hz = NoteHz(e.note);
  Osc carrier, shimmer, warm;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The modulation depth dies away much faster than the loudness (0.18 s against 0.9 s), so the
    // strike is bright and the ring gets purer. Brightness 0.6 starts it at 1.36.
    const double index = (0.4 + 1.6 * e.bright) * Exp(-t / 0.18);
    const double mod = index * shimmer.Sine(hz * 3.5, kRate) + 0.5 * warm.Sine(hz, kRate);
    const double x = Sin(kTwoPi * carrier.phase() + mod);
    // Called just to advance the carrier's phase; its return value is dropped because the line
    // above has already formed the modulated sine from that phase.
    carrier.Sine(hz, kRate);
    out[i] = x * FadeIn(t, 0.002) * Exp(-t / 0.9) * Release(t, gate, 0.6);
  }
  return out;
}

Samples Harmony(const Event& e) {
  const double gate = Seconds(e.length) * 0.92;
  const Adsr env{0.01, 0.3, 0.7, 0.12};
  Samples out(Frames(gate + env.release));
  const double hz = NoteHz(e.note);
  Osc a(0.5);
  Svf lp;
  // The cutoff is fixed, so the brightness stored in a harmony event has no effect on the sound.
  lp.Set(1800.0, kRate, 0.1);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    out[i] = lp.Run(a.Pulse(hz * Vibrato(t, 0.01), kRate, 0.5)).low * env.At(t, gate);
  }
  return out;
}

Samples Bass(const Event& e) {
  const double gate = Seconds(e.length) * 0.85;
  const Adsr env{0.003, 0.12, 0.75, 0.05};
  Samples out(Frames(gate + env.release));
  const double hz = NoteHz(e.note);
  Osc a, b;
  Svf lp;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    if (i % 8 == 0) {
      lp.Set(120.0 + hz * 2 + (600.0 + 2400.0 * e.bright) * Exp(-t / 0.09), kRate, 0.35);
    }
    const double x = a.Saw(hz, kRate) + 0.6 * b.Sine(hz, kRate);
    // The saturation comes before the envelope, so the amount of drive does not change as the note
    // fades, and a fading note keeps its colour.
    out[i] = Tanh(1.5 * lp.Run(x).low) * env.At(t, gate);
  }
  return out;
}

Samples Pad(const Event& e, Noise& noise) {
  const double gate = Seconds(e.length);
  const Adsr env{0.35, 1.5, 0.8, 0.7};
  Samples out(Frames(gate + env.release));
  const double hz = NoteHz(e.note);
  // The three start values come from the event's own noise generator, so a chord's notes differ
  // from one another yet come out the same on each run.
  Osc a(noise.Uniform()), b(noise.Uniform()), c(noise.Uniform());
  Svf lp;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    if (i % 8 == 0) {
      // The sway takes 5 s a cycle and restarts with the note. A one-bar pad with its release
      // lasts about 2.3 s at the score's tempo, so it hears just the upward half: the cutoff rises
      // by up to 15% and comes back.
      const double cut = (600.0 + 2200.0 * e.bright) * (1.0 + 0.15 * Sin(kTwoPi * 0.2 * t));
      lp.Set(cut, kRate, 0.15);
    }
    const double x = a.Saw(hz / Cents(9), kRate) + b.Saw(hz, kRate) + c.Saw(hz * Cents(9), kRate);
    out[i] = lp.Run(x).low * env.At(t, gate) / 3.0;
  }
  return out;
}

Samples Stab(const Event& e) {
  const double gate = Seconds(e.length) * 0.7;
  const Adsr env{0.002, 0.09, 0.25, 0.08};
  Samples out(Frames(gate + env.release));
  const double hz = NoteHz(e.note);
  Osc a, b(0.5);
  Svf lp;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The cutoff falls to 500 Hz whatever the pitch, so the chord closes down quickly. At
    // brightness 0.7 it starts from 4450 Hz.
    if (i % 8 == 0) lp.Set(500.0 + (1500.0 + 3500.0 * e.bright) * Exp(-t / 0.07), kRate, 0.3);
    const double x = a.Saw(hz * Cents(3), kRate) + b.Pulse(hz / Cents(3), kRate, 0.4);
    out[i] = lp.Run(x).low * env.At(t, gate) * 0.5;
  }
  return out;
}

Samples Arp(const Event& e) {
  const double gate = Seconds(e.length) * 0.8;
  Samples out(Frames(gate + 0.15));
  const double hz = NoteHz(e.note);
  // Squaring the brightness spends more of a sweep on the dark end: 0.12 adds about 690 Hz at the
  // attack, 0.75 adds 3975 Hz.
  const double open = 600.0 + 6000.0 * e.bright * e.bright;
  Osc a;
  Svf lp;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    if (i % 8 == 0) lp.Set(400.0 + hz + open * Exp(-t / 0.05), kRate, 0.35);
    const double amp = FadeIn(t, 0.001) * Exp(-t / 0.12) * Release(t, gate, 0.15);
    out[i] = lp.Run(a.Pulse(hz, kRate, 0.25)).low * amp;
  }
  return out;
}

Samples Kick(Noise& noise) {
  // The drum sets its own duration and the event's length is not used. The linear fade over this
  // time brings the buffer's end down to zero.
  const double length = 0.42;
  Samples out(Frames(length));
  Osc body;
  OnePole click;
  click.Set(3000.0, kRate);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch drops from 176 Hz towards 46 Hz within a few hundredths of a second, which makes
    // the thump; the high-passed noise lasts a millisecond or two and gives the beater's click.
    const double x = body.Sine(46.0 + 130.0 * Exp(-t / 0.028), kRate) * Exp(-t / 0.22) +
                     0.4 * click.High(noise.White()) * Exp(-t / 0.0015);
    out[i] = Tanh(1.6 * x) * Clamp(1.0 - t / length, 0.0, 1.0);
  }
  return out;
}

Samples Snare(Noise& noise) {
  const double length = 0.28;
  Samples out(Frames(length));
  Osc tone;
  Svf band;
  band.Set(2200.0, kRate, 0.2);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // One Run feeds both the band and the high output used below; a second call would step the
    // filter twice for one sample.
    const Svf::Out f = band.Run(noise.White());
    const double body =
        0.55 * tone.Sine(180.0 * (1.0 + 0.5 * Exp(-t / 0.008)), kRate) * Exp(-t / 0.05);
    const double rattle = (1.2 * f.band + 0.6 * f.high) * Exp(-t / 0.1);
    out[i] = (body + rattle) * Clamp(1.0 - t / length, 0.0, 1.0);
  }
  return out;
}

// Hats and cymbal: a cluster of detuned square waves and noise, high-passed.
Samples Metal(Noise& noise, double length, double decay, double cutoff, double noisiness) {
  static constexpr double kPartials[] = {317.0, 433.0, 461.0, 587.0, 691.0, 953.0};
  Samples out(Frames(length));
  Osc osc[6];
  Svf hp;
  // The squares' fundamentals lie between about 540 and 1620 Hz, well below the cutoffs in use
  // (4000 and 7000 Hz), so mostly their upper harmonics get through. A second, gentler high-pass
  // at 0.7 of the cutoff thins the rest.
  hp.Set(cutoff, kRate, 0.2);
  OnePole air;
  air.Set(cutoff * 0.7, kRate);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double x = noisiness * noise.White();
    for (int k = 0; k < 6; ++k)
      x += (1.0 - noisiness) * 0.3 * osc[k].Pulse(kPartials[k] * 1.7, kRate, 0.5);
    const double amp = FadeIn(t, 0.0005) * Exp(-t / decay) * Clamp(1.0 - t / length, 0.0, 1.0);
    out[i] = air.High(hp.Run(x).high) * amp;
  }
  return out;
}

Samples Riser(const Event& e, Noise& noise) {
  const double length = Seconds(e.length);
  Samples out(Frames(length));
  Svf band;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = t / length;
    if (i % 8 == 0) band.Set(300.0 * Exp(3.3 * u), kRate, 0.6);  // 300 Hz up to 8 kHz
    const Svf::Out f = band.Run(noise.White());
    // Loudness grows with the square of the time, so halfway it is at a quarter. FadeIn is given
    // the time left, which turns it into a 30 ms fade-out at the section's edge.
    out[i] = (f.band + 0.3 * f.low) * u * u * FadeIn(length - t, 0.03);
  }
  return out;
}

struct Patch {
  double gain;
  double pan;     // -1 left .. 1 right
  double echo;    // send to the ping-pong echo
  double chorus;  // send to the chorus (the dry part is `gain`)
};

// A new voice needs a case both here and in Render. The kCount case ends in a silent patch, and in
// Render in an empty buffer.
Patch PatchOf(Voice v) {
  switch (v) {
    case Voice::Lead:
      return {0.30, 0.0, 0.22, 0.0};
    case Voice::Square:
      return {0.22, 0.05, 0.2, 0.0};
    case Voice::Bell:
      return {0.25, -0.1, 0.3, 0.0};
    case Voice::Harmony:
      return {0.16, 0.35, 0.15, 0.0};
    case Voice::Bass:
      return {0.42, 0.0, 0.0, 0.0};
    case Voice::Pad:
      return {0.10, 0.0, 0.0, 0.18};
    case Voice::Stab:
      return {0.16, -0.25, 0.15, 0.08};
    case Voice::Arp:
      return {0.16, -0.35, 0.45, 0.0};
    case Voice::Kick:
      return {0.5, 0.0, 0.0, 0.0};
    case Voice::Snare:
      return {0.5, 0.05, 0.05, 0.0};
    case Voice::HatClosed:
      return {0.9, 0.3, 0.0, 0.0};
    case Voice::HatOpen:
      return {0.7, 0.3, 0.0, 0.0};
    case Voice::Crash:
      return {0.4, -0.2, 0.0, 0.0};
    case Voice::Riser:
      return {0.2, 0.0, 0.4, 0.0};
    case Voice::kCount:
      break;
  }
  return {0, 0, 0, 0};
}

Samples Render(const Event& e, Noise& noise) {
  switch (e.voice) {
    case Voice::Lead:
      return Lead(e);
    case Voice::Square:
      return Square(e);
    case Voice::Bell:
      return Bell(e);
    case Voice::Harmony:
      return Harmony(e);
    case Voice::Bass:
      return Bass(e);
    case Voice::Pad:
      return Pad(e, noise);
    case Voice::Stab:
      return Stab(e);
    case Voice::Arp:
      return Arp(e);
    case Voice::Kick:
      return Kick(noise);
    case Voice::Snare:
      return Snare(noise);
    case Voice::HatClosed:
      return Metal(noise, 0.09, 0.022, 7000.0, 0.5);
    case Voice::HatOpen:
      return Metal(noise, 0.45, 0.14, 7000.0, 0.5);
    case Voice::Crash:
      return Metal(noise, 2.6, 0.9, 4000.0, 0.7);
    case Voice::Riser:
      return Riser(e, noise);
    case Voice::kCount:
      break;
  }
  return {};
}

using Bus = std::vector<float>;

// Adds a note into the bus from `start` on, wrapping past the end of the loop.
void AddInto(Bus& bus, int64_t start, const Samples& s, double gain) {
  if (gain == 0.0) return;
  // The start must not be negative, since the remainder would keep the sign and index before the
  // bus. A note starting on frame kFrames - 1 puts its second sample on frame 0.
  int64_t at = start % kFrames;
  for (double x : s) {
    bus[static_cast<size_t>(at)] += static_cast<float>(x * gain);
    if (++at == kFrames) at = 0;
  }
}

// A ping-pong echo of a dotted eighth, darker at each repeat. It first runs over the last
// seconds of the loop so that its state on reaching frame 0 is what the end left ringing.
void Echo(const Bus& send, Bus& left, Bus& right) {
  const size_t delay = 3 * kStepFrames;
  // A full trip through both lines takes six sixteenths, about 0.59 s at the score's tempo, and is
  // scaled by 0.42. Twelve seconds hold some twenty trips, so whatever came before the warm-up
  // would have shrunk to under a millionth. The loop must be at least this long for the index
  // below to stay valid.
  const int64_t warm_up = static_cast<int64_t>(12 * kRate);
  const double feedback = 0.42;
  std::vector<double> line_l(delay), line_r(delay);
  OnePole dark_l, dark_r, thin;
  dark_l.Set(3800.0, kRate);
  dark_r.Set(3800.0, kRate);
  thin.Set(220.0, kRate);
  size_t p = 0;
  for (int64_t k = -warm_up; k < kFrames; ++k) {
    const size_t n = static_cast<size_t>((k + kFrames) % kFrames);
    // Both outputs are read before either line is overwritten, which makes the delay exactly
    // `delay` frames. The input enters on the left, crosses to the right one delay later and
    // returns to the left through the feedback.
    const double out_l = line_l[p];
    const double out_r = line_r[p];
    line_l[p] = dark_l.Low(thin.High(send[n]) + feedback * out_r);
    line_r[p] = dark_r.Low(out_l);
    if (++p == delay) p = 0;
    if (k >= 0) {
      left[n] += static_cast<float>(0.7 * out_l);
      right[n] += static_cast<float>(0.7 * out_r);
    }
  }
}

double ReadCircular(const Bus& bus, double position) {
  // Brings a position before the start back into the loop: -1 becomes kFrames - 1. Rounding can
  // still land exactly on kFrames, hence the remainder taken on the index below.
  position -= std::floor(position / static_cast<double>(kFrames)) * static_cast<double>(kFrames);
  const int64_t i = static_cast<int64_t>(position);
  const double frac = position - static_cast<double>(i);
  const size_t a = static_cast<size_t>(i % kFrames);
  const size_t b = static_cast<size_t>((i + 1) % kFrames);
  // Blends the two neighbouring frames: position 10.25 takes three quarters of frame 10 and one
  // quarter of frame 11.
  return bus[a] * (1.0 - frac) + bus[b] * frac;
}

// Two slowly swept delay taps a side. The sweep makes a whole number of cycles over the loop
// and the taps read the bus circularly, so the end joins the beginning.
void Chorus(const Bus& send, Bus& left, Bus& right) {
  const double cycles = 60.0;  // one sweep every 3.8 s
  for (int64_t n = 0; n < kFrames; ++n) {
    const double phase = cycles * static_cast<double>(n) / static_cast<double>(kFrames);
    double l = 0.0, r = 0.0;
    for (int v = 0; v < 2; ++v) {
      // The delay swings between 8 and 16 ms. The two taps are half a cycle apart, so one is
      // longest when the other is shortest, and the right side runs a quarter cycle ahead for
      // width.
      const double dl = (0.012 + 0.004 * Sin(kTwoPi * (phase + 0.5 * v))) * kRate;
      const double dr = (0.012 + 0.004 * Sin(kTwoPi * (phase + 0.5 * v + 0.25))) * kRate;
      l += ReadCircular(send, static_cast<double>(n) - dl);
      r += ReadCircular(send, static_cast<double>(n) - dr);
    }
    const size_t i = static_cast<size_t>(n);
    left[i] += static_cast<float>(0.5 * l + 0.3 * send[i]);
    right[i] += static_cast<float>(0.5 * r + 0.3 * send[i]);
  }
}

}  // namespace

StereoLoop Perform(const std::vector<Event>& score) {
  const size_t frames = static_cast<size_t>(kFrames);
  StereoLoop loop{Bus(frames, 0.0f), Bus(frames, 0.0f)};
  Bus echo(frames, 0.0f), chorus(frames, 0.0f);
  for (size_t i = 0; i < score.size(); ++i) {
    const Event& e = score[i];
    // The seed depends on the event alone, so a note's noise does not change when other events are
    // added or reordered. The factor 16 keeps fractional pitches apart.
    Noise noise(1000003ull * static_cast<uint64_t>(e.step) + static_cast<uint64_t>(e.voice) * 7 +
                static_cast<uint64_t>(e.note * 16));
    const Samples s = Render(e, noise);
    const Patch p = PatchOf(e.voice);
    // Maps pan -1..1 to an angle of 0 to a quarter turn, so the squares of the two gains add up to
    // 1 and loudness holds across the field. The centre gives 0.707 a side; 0.35 gives about 0.49
    // left and 0.87 right.
    const double angle = (p.pan + 1.0) * kPi / 4;
    const double g = p.gain * e.velocity;
    const int64_t start = int64_t{e.step} * kStepFrames;
    AddInto(loop.left, start, s, g * Cos(angle));
    AddInto(loop.right, start, s, g * Sin(angle));
    // The sends leave out the patch's gain and pan, so changing a voice's dry level does not
    // change its echo or chorus.
    AddInto(echo, start, s, p.echo * e.velocity);
    AddInto(chorus, start, s, p.chorus * e.velocity);
  }
  Echo(echo, loop.left, loop.right);
  Chorus(chorus, loop.left, loop.right);
  return loop;
}

void Master(StereoLoop& loop, double peak) {
  double highest = 0.0;
  for (size_t i = 0; i < loop.left.size(); ++i) {
    highest = std::fmax(highest, std::fmax(std::fabs(loop.left[i]), std::fabs(loop.right[i])));
  }
  // A silent loop is left as it is, which avoids dividing by zero.
  if (highest <= 0.0) return;
  // One gain for both channels keeps the stereo balance. It raises a quiet loop as well as
  // lowering a loud one: with a highest sample of 2.0 and a peak of 0.9 it is 0.45.
  const double gain = peak / highest;
  for (size_t i = 0; i < loop.left.size(); ++i) {
    loop.left[i] = static_cast<float>(loop.left[i] * gain);
    loop.right[i] = static_cast<float>(loop.right[i] * gain);
  }
}

}  // namespace snd
