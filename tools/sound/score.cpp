// The composition: D minor, 144 bars at 152 beats a minute.
//
//   bars   0-7    intro    pad and arpeggio, the beat and bass come in
//   bars   8-23   A        the main tune
//   bars  24-39   B        the second theme, syncopated 3-3-2
//   bars  40-55   A'       the tune with a harmony line and the arpeggio
//   bars  56-71   C        bridge in the relative major, half-time, bells
//   bars  72-87   A''      the tune with its climbing second half, driving bass
//   bars  88-103  D        breakdown: bass arpeggio, echoes, a bell call, the build
//   bars 104-119  B'       the second theme on the saw lead, turning to B major
//   bars 120-135  A'''     the climbing tune a tone higher, in E minor
//   bars 136-143  outro    thinning out onto A major, which leads back to the intro's D minor
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dsp.h"
#include "music.h"

namespace snd {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "krellix_gen_sound: score: %s\n", what.c_str());
  std::exit(2);
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// "C", "F#", "Bb": a pitch class; `rest` is what follows the name.
int PitchClass(std::string_view name, std::string_view* rest) {
  static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') Fail("bad note " + std::string(name));
  int pc = kLetters[name[0] - 'A'];
  size_t at = 1;
  if (at < name.size() && name[at] == '#') pc += 1, ++at;
  if (at < name.size() && name[at] == 'b') pc += 11, ++at;
  *rest = name.substr(at);
  return pc % 12;
}

// "A4" is MIDI 69.
int NoteNumber(std::string_view name) {
  std::string_view rest;
  const int pc = PitchClass(name, &rest);
  if (rest.size() != 1 || rest[0] < '0' || rest[0] > '8') Fail("bad octave " + std::string(name));
  return 12 * (rest[0] - '0' + 1) + pc;
}

struct Chord {
  int root = 0;  // pitch class
  bool minor = false;
  int Tone(int i) const { return (root + (i == 0 ? 0 : i == 1 ? (minor ? 3 : 4) : 7)) % 12; }
};

// One chord a bar: "Dm Bb C A".
std::vector<Chord> Chords(std::string_view text, int transpose) {
  std::vector<Chord> chords;
  for (std::string_view w : Words(text)) {
    std::string_view rest;
    Chord c;
    c.root = (PitchClass(w, &rest) + transpose + 12) % 12;
    c.minor = rest == "m";
    if (!rest.empty() && rest != "m") Fail("bad chord " + std::string(w));
    chords.push_back(c);
  }
  return chords;
}

// The lowest pitch of class pc at or above `floor`.
int Above(int pc, int floor) { return floor + ((pc - floor) % 12 + 12) % 12; }

struct Note {
  int32_t step;
  int32_t length;
  int note;
};

// A bar of tune: "A4:2 D5:2 r:4 ..." (note or rest, then its length in sixteenths).
std::vector<Note> Bar(std::string_view text, int32_t first_step, int transpose) {
  std::vector<Note> notes;
  int32_t at = 0;
  for (std::string_view w : Words(text)) {
    const size_t colon = w.find(':');
    if (colon == std::string_view::npos) Fail("no length in " + std::string(w));
    const int32_t length = std::atoi(std::string(w.substr(colon + 1)).c_str());
    if (length <= 0) Fail("bad length in " + std::string(w));
    if (w.substr(0, colon) != "r") {
      notes.push_back({first_step + at, length, NoteNumber(w.substr(0, colon)) + transpose});
    }
    at += length;
  }
  if (at != kStepsPerBar)
    Fail("a bar of " + std::to_string(at) + " sixteenths: " + std::string(text));
  return notes;
}

using Tune = std::vector<const char*>;  // one string a bar

const Tune kTuneA = {
    "A4:2 D5:2 F5:2 A5:4 G5:2 F5:2 E5:2",
    "F5:4 D5:2 Bb4:2 D5:2 F5:4 D5:2",
    "E5:2 G5:2 C6:4 Bb5:2 A5:2 G5:2 E5:2",
    "A5:6 E5:2 C5:2 E5:2 A5:4",
    "D6:4 C6:2 A5:2 F5:2 A5:2 D6:2 A5:2",
    "Bb5:4 A5:2 F5:2 D5:4 F5:2 Bb5:2",
    "G5:2 Bb5:2 D6:2 Bb5:2 G5:2 A5:2 Bb5:2 C6:2",
    "C#6:4 D6:2 E6:4 A5:6",
    "A4:2 D5:2 F5:2 A5:4 G5:2 A5:2 C6:2",
    "D6:4 C6:2 Bb5:2 A5:2 F5:4 D5:2",
    "E5:2 G5:2 C6:4 E6:2 D6:2 C6:2 G5:2",
    "A5:8 r:2 E5:2 A5:2 C6:2",
    "G5:2 A5:2 Bb5:4 A5:2 G5:2 F5:2 G5:2",
    "F5:4 D5:2 F5:2 Bb5:4 A5:2 F5:2",
    "E5:2 G5:2 C#6:4 E6:4 C#6:2 A5:2",
    "D6:8 r:8",
};
// The same tune whose second half climbs an octave higher (the later choruses).
Tune ClimbingA() {
  Tune t = kTuneA;
  t[8] = "D6:2 F6:2 A6:4 G6:2 F6:2 E6:2 D6:2";
  t[9] = "F6:4 D6:2 Bb5:2 D6:2 F6:2 Bb6:4";
  t[10] = "G6:2 E6:2 C6:2 E6:2 G6:4 C7:4";
  t[11] = "A6:6 G6:2 E6:2 C6:2 A5:4";
  return t;
}
const char* kChordsA = "Dm Bb C Am Dm Bb Gm A Dm Bb C Am Gm Bb A Dm";

const Tune kTuneB = {
    "D5:3 F5:3 Bb5:2 A5:3 F5:3 D5:2",
    "E5:3 G5:3 C6:2 Bb5:3 G5:3 E5:2",
    "F5:3 A5:3 D6:4 C6:2 A5:2 F5:2",
    "A5:10 G5:2 F5:2 E5:2",
    "D5:3 F5:3 Bb5:2 D6:3 C6:3 Bb5:2",
    "C6:3 G5:3 E5:2 G5:3 C6:3 E6:2",
    "E6:4 C#6:4 A5:4 E5:4",
    "C#6:2 D6:2 E6:2 G6:2 F6:2 E6:2 D6:2 C#6:2",
    "D6:3 Bb5:3 F5:2 D6:3 F6:3 D6:2",
    "E6:3 C6:3 G5:2 E6:3 G6:3 E6:2",
    "F6:3 D6:3 A5:4 C6:2 D6:2 F6:2",
    "A6:10 G6:2 F6:2 E6:2",
    "D6:3 F6:3 D6:2 Bb5:3 D6:3 F6:2",
    "E6:3 G6:3 E6:2 C6:3 E6:3 G6:2",
    "E6:4 D6:2 C#6:2 A5:4 C#6:4",
    "E6:8 r:8",
};
const char* kChordsB = "Bb C Dm Dm Bb C A A Bb C Dm Dm Bb C A A";
// The last B turns to B major, the dominant of E minor, for the last chorus a tone higher.
const char* kPivotBar = "F#6:4 D#6:4 B5:4 F#5:4";
const char* kChordsPivotB = "Bb C Dm Dm Bb C A A Bb C Dm Dm Bb C A B";

const Tune kTuneC = {
    "A5:8 C6:8",
    "G5:8 E5:8",
    "F5:8 A5:4 D6:4",
    "D6:12 C6:4",
    "C6:8 A5:8",
    "G5:8 C6:8",
    "Bb5:8 D6:8",
    "C#6:16",
    "D6:4 Bb5:4 G5:4 Bb5:4",
    "C6:4 A5:4 E5:4 A5:4",
    "D6:4 F6:4 D6:4 Bb5:4",
    "E6:8 G6:8",
    "G6:4 F6:4 D6:4 Bb5:4",
    "A5:4 C6:4 E6:4 A6:4",
    "F6:4 D6:4 Bb5:4 F5:4",
    "E6:8 C#6:4 E6:4",
};
const char* kChordsC = "F C Dm Bb F C Bb A Gm Am Bb C Gm Am Bb A";

const Tune kTuneCall = {
    "A4:2 D5:2 F5:2 A5:4 G5:2 F5:2 E5:2",   "D5:16",
    "F5:2 Bb5:2 D6:2 F6:4 E6:2 D6:2 C6:2",  "F6:16",
    "D6:2 Bb5:2 G5:2 D5:4 G5:2 Bb5:2 D6:2", "Bb5:16",
    "C#6:2 E6:2 A6:4 G6:2 E6:2 C#6:2 A5:2", "A5:16",
};
const char* kChordsD = "Dm Dm Bb Bb Gm Gm A A Dm Dm Bb Bb Gm Gm A A";
const char* kChordsIntro = "Dm Bb C A Dm Bb C A";
const char* kChordsOutro = "Dm Bb C Am Bb C Gm A";

// A bar of drums, one character a sixteenth: x loud, o medium, - ghost, . nothing.
struct Beat {
  const char* kick;
  const char* snare;
  const char* closed;
  const char* open;
};
const Beat kBeatA = {"x...x...x...x...", "....x.......x...", "o-.-o-.-o-.-o-.-",
                     "..o...o...o...o."};
const Beat kBeatA2 = {"x...x...x...x.x.", "....x.......x..-", "o-o-o-.-o-o-o-.-",
                      "......o.......o."};
const Beat kBeatB = {"x..x..x...x..x..", "....x.......x...", "o-o-o-o-o-o-o-o-",
                     "................"};
const Beat kBeatB2 = {"x..x..x...x..x..", "....x.......x..-", "o-o-.-o-o-o-.-o-",
                      "....o.......o..."};
const Beat kBeatHalf = {"x.........x.....", "........x.......", "o.-.o.-.o.-.o.-.",
                        "................"};
const Beat kHatsOnly = {"................", "................", "o-o-o-o-o-o-o-o-",
                        "................"};
const Beat kKickHats = {"x...x...x...x...", "................", "o-o-o-o-o-o-o-o-",
                        "................"};
const Beat kOffHats = {"................", "................", "..o...o...o...o.",
                       "................"};
const Beat kHalfKick = {"x.......x.......", "................", "..o...o...o...o.",
                        "................"};
const Beat kSnare8 = {"x...x...x...x...", "x.x.x.x.x.x.x.x.", "................",
                      "................"};
const Beat kSnare16 = {"x...x...x...x...", "xxxxxxxxxxxxxxxx", "................",
                       "................"};

enum class BassLine { Octaves, Drive, Syncopated, Long, Arpeggio };

class Score {
 public:
  std::vector<Event> events;

  void Add(Voice v, int32_t step, int32_t length, double note, double vel, double bright) {
    events.push_back({v, step, length, note, vel, bright});
  }

  std::vector<Note> Melody(Voice v, int bar, const Tune& tune, int transpose, double vel,
                           double bright) {
    std::vector<Note> all;
    for (size_t i = 0; i < tune.size(); ++i) {
      const int32_t step = (bar + static_cast<int>(i)) * kStepsPerBar;
      for (const Note& n : Bar(tune[i], step, transpose)) {
        // Accents on the beat, a little lift on the longer notes.
        const double accent = (n.step % 4 == 0 ? 1.0 : 0.88) * (n.length >= 4 ? 1.0 : 0.95);
        Add(v, n.step, n.length, n.note, vel * accent, bright);
        all.push_back(n);
      }
    }
    return all;
  }

  // A line a diatonic third under the tune, in the minor key of `key` (a pitch class); over
  // the dominant chord the seventh is raised (harmonic minor).
  void Harmony(const std::vector<Note>& tune, const std::vector<Chord>& chords, int bar0, int key,
               double vel) {
    for (const Note& n : tune) {
      const Chord& c = chords[static_cast<size_t>(n.step / kStepsPerBar - bar0)];
      const bool dominant = c.root == (key + 7) % 12 && !c.minor;
      const int scale[] = {0, 2, 3, 5, 7, 8, dominant ? 11 : 10};
      int found = 0;
      int p = n.note;
      while (found < 2) {
        --p;
        const int rel = ((p - key) % 12 + 12) % 12;
        for (int s : scale) found += rel == s ? 1 : 0;
      }
      Add(Voice::Harmony, n.step, n.length, p, vel, 0.5);
    }
  }

  // Close triads from A3 up, held for the bar.
  void Pad(int bar, const std::vector<Chord>& chords, double vel, double bright) {
    for (size_t i = 0; i < chords.size(); ++i) {
      const int32_t step = (bar + static_cast<int>(i)) * kStepsPerBar;
      for (int k = 0; k < 3; ++k) {
        Add(Voice::Pad, step, kStepsPerBar, Above(chords[i].Tone(k), 57), vel, bright);
      }
    }
  }

  // Short chords on the 3-3-2 pushes of the second theme.
  void Stabs(int bar, const std::vector<Chord>& chords, double vel) {
    static constexpr int32_t kAt[] = {0, 3, 6, 8, 11, 14};
    for (size_t i = 0; i < chords.size(); ++i) {
      const int32_t step = (bar + static_cast<int>(i)) * kStepsPerBar;
      for (int32_t at : kAt) {
        const double accent = at == 0 || at == 8 ? 1.0 : 0.8;
        for (int k = 0; k < 3; ++k) {
          Add(Voice::Stab, step + at, 2, Above(chords[i].Tone(k), 62), vel * accent, 0.7);
        }
      }
    }
  }

  // Sixteenths up and down the chord over two octaves from `floor`; the filter moves from
  // `from` to `to` across the passage.
  void Arp(int bar, const std::vector<Chord>& chords, int floor, double vel, double from,
           double to) {
    static constexpr int kOrder[] = {0, 1, 2, 3, 4, 5, 4, 3, 0, 1, 2, 3, 4, 5, 4, 2};
    const double span = static_cast<double>(chords.size() * kStepsPerBar);
    for (size_t i = 0; i < chords.size(); ++i) {
      int tones[6];
      for (int k = 0; k < 3; ++k) tones[k] = Above(chords[i].Tone(k), floor);
      std::sort(tones, tones + 3);
      for (int k = 0; k < 3; ++k) tones[k + 3] = tones[k] + 12;
      for (int32_t s = 0; s < kStepsPerBar; ++s) {
        const int32_t step = (bar + static_cast<int>(i)) * kStepsPerBar + s;
        const double u = (static_cast<double>(i) * kStepsPerBar + s) / span;
        const double accent = s % 4 == 0 ? 1.0 : (s % 2 == 0 ? 0.8 : 0.65);
        Add(Voice::Arp, step, 1, tones[kOrder[s]], vel * accent, from + (to - from) * u);
      }
    }
  }

  void Bass(int bar, const std::vector<Chord>& chords, BassLine line, double vel, double bright) {
    for (size_t i = 0; i < chords.size(); ++i) {
      const int32_t step = (bar + static_cast<int>(i)) * kStepsPerBar;
      const Chord& c = chords[i];
      const int root = Above(c.root, 36);
      const int fifth = root + 7;
      switch (line) {
        case BassLine::Octaves:
          for (int32_t s = 0; s < 16; s += 2) {
            Add(Voice::Bass, step + s, 2, s % 4 == 0 ? root : root + 12, vel, bright);
          }
          break;
        case BassLine::Drive:
          for (int32_t s = 0; s < 16; ++s) {
            const int n = s == 6 || s == 14 ? root + 12 : (s == 11 ? fifth : root);
            Add(Voice::Bass, step + s, 1, n, vel * (s % 4 == 0 ? 1.0 : 0.75), bright);
          }
          break;
        case BassLine::Syncopated: {
          const int32_t at[] = {0, 3, 6, 8, 11, 14};
          const int32_t len[] = {3, 3, 2, 3, 3, 2};
          const int notes[] = {root, root, root + 12, root, root, fifth};
          for (int k = 0; k < 6; ++k) Add(Voice::Bass, step + at[k], len[k], notes[k], vel, bright);
          break;
        }
        case BassLine::Long:
          Add(Voice::Bass, step, 10, root, vel, bright);
          Add(Voice::Bass, step + 10, 6, fifth, vel * 0.85, bright);
          break;
        case BassLine::Arpeggio: {
          const int third = root + (c.minor ? 3 : 4);
          const int notes[] = {root, fifth, root + 12, third + 12};
          for (int32_t s = 0; s < 16; ++s) {
            const double u =
                (static_cast<double>(i) * 16 + s) / (static_cast<double>(chords.size()) * 16.0);
            Add(Voice::Bass, step + s, 1, notes[s % 4], vel, bright * (0.3 + 0.7 * u));
          }
          break;
        }
      }
    }
  }

  void Drums(int bar, int bars, const Beat& beat, double vel) {
    for (int b = 0; b < bars; ++b) {
      const int32_t step = (bar + b) * kStepsPerBar;
      Hits(Voice::Kick, step, beat.kick, vel);
      Hits(Voice::Snare, step, beat.snare, vel);
      Hits(Voice::HatClosed, step, beat.closed, vel);
      Hits(Voice::HatOpen, step, beat.open, vel);
    }
  }

  // A snare run over the second half of the bar, growing louder, into the next section.
  void Fill(int bar, double vel) {
    const int32_t step = bar * kStepsPerBar;
    Hits(Voice::Kick, step, "x...x...x.......", vel);
    Hits(Voice::HatClosed, step, "o-o-o-o-........", vel);
    Hits(Voice::Snare, step, "....x...x.xxxxxx", vel);
  }

  // Makes a passage of hits swell from `from` to `to`.
  void Swell(int32_t first_step, int32_t last_step, Voice v, double from, double to) {
    for (Event& e : events) {
      if (e.voice != v || e.step < first_step || e.step >= last_step) continue;
      const double u = static_cast<double>(e.step - first_step) / (last_step - first_step);
      e.velocity *= from + (to - from) * u;
    }
  }

  void Crash(int bar, double vel) { Add(Voice::Crash, bar * kStepsPerBar, 16, 0, vel, 1.0); }
  void Riser(int bar, int bars, double vel) {
    Add(Voice::Riser, bar * kStepsPerBar, bars * kStepsPerBar, 0, vel, 1.0);
  }

 private:
  void Hits(Voice v, int32_t step, const char* pattern, double vel) {
    for (int32_t s = 0; s < kStepsPerBar; ++s) {
      const char c = pattern[s];
      if (c == '.') continue;
      const double level = c == 'x' ? 1.0 : (c == 'o' ? 0.7 : 0.4);
      // The hats are played by hand: slightly uneven.
      const double feel =
          v == Voice::HatClosed || v == Voice::HatOpen ? 0.9 + 0.2 * feel_.Uniform() : 1.0;
      Add(v, step + s, 1, 0, vel * level * feel, 1.0);
    }
  }
  Noise feel_{97};
};

}  // namespace

std::vector<Event> Compose() {
  Score s;
  const int kD = 2;  // the home key's pitch class

  // Intro, bars 0-7: the pad and a darkly filtered arpeggio, hats, then kick and bass.
  {
    const auto chords = Chords(kChordsIntro, 0);
    s.Pad(0, chords, 0.7, 0.35);
    s.Arp(0, chords, 62, 0.5, 0.12, 0.75);
    s.Drums(2, 2, kHatsOnly, 0.45);
    s.Drums(4, 3, kKickHats, 0.75);
    s.Bass(4, std::vector<Chord>(chords.begin() + 4, chords.end()), BassLine::Octaves, 0.75, 0.3);
    s.Fill(7, 0.8);
    s.Swell(7 * kStepsPerBar, 8 * kStepsPerBar, Voice::Snare, 0.4, 1.0);
    s.Riser(6, 2, 0.8);
  }
  // A, bars 8-23.
  {
    const auto chords = Chords(kChordsA, 0);
    s.Melody(Voice::Lead, 8, kTuneA, 0, 0.9, 0.7);
    s.Pad(8, chords, 0.3, 0.4);
    s.Bass(8, chords, BassLine::Octaves, 0.9, 0.5);
    s.Drums(8, 15, kBeatA, 0.9);
    s.Fill(23, 0.9);
    s.Swell(23 * kStepsPerBar, 24 * kStepsPerBar, Voice::Snare, 0.5, 1.0);
    s.Crash(8, 0.9);
  }
  // B, bars 24-39.
  {
    const auto chords = Chords(kChordsB, 0);
    s.Melody(Voice::Square, 24, kTuneB, 0, 0.85, 0.7);
    s.Stabs(24, chords, 0.55);
    s.Bass(24, chords, BassLine::Syncopated, 0.9, 0.55);
    s.Drums(24, 15, kBeatB, 0.9);
    s.Fill(39, 0.9);
    s.Swell(39 * kStepsPerBar, 40 * kStepsPerBar, Voice::Snare, 0.5, 1.0);
    s.Crash(24, 0.9);
    s.Crash(32, 0.6);
  }
  // A', bars 40-55: harmony line and arpeggio join.
  {
    const auto chords = Chords(kChordsA, 0);
    const auto tune = s.Melody(Voice::Lead, 40, kTuneA, 0, 0.95, 0.85);
    s.Harmony(tune, chords, 40, kD, 0.5);
    s.Arp(40, chords, 62, 0.4, 0.55, 0.65);
    s.Pad(40, chords, 0.4, 0.45);
    s.Bass(40, chords, BassLine::Octaves, 0.9, 0.6);
    s.Drums(40, 15, kBeatA2, 0.9);
    s.Fill(55, 0.95);
    s.Swell(55 * kStepsPerBar, 56 * kStepsPerBar, Voice::Snare, 0.5, 1.0);
    s.Crash(40, 1.0);
  }
  // C, bars 56-71: the bridge, in F major at half time; bells, then the saw lead doubles them
  // and the arpeggio and a snare roll build into the next chorus.
  {
    const auto chords = Chords(kChordsC, 0);
    s.Melody(Voice::Bell, 56, kTuneC, 0, 0.8, 0.6);
    const Tune second(kTuneC.begin() + 8, kTuneC.end());
    s.Melody(Voice::Lead, 64, second, 0, 0.55, 0.45);
    s.Pad(56, chords, 1.0, 0.55);
    s.Bass(56, chords, BassLine::Long, 0.8, 0.35);
    s.Drums(56, 14, kBeatHalf, 0.8);
    s.Arp(64, std::vector<Chord>(chords.begin() + 8, chords.end()), 62, 0.4, 0.3, 0.9);
    s.Drums(70, 1, kSnare8, 0.9);
    s.Drums(71, 1, kSnare16, 0.9);
    s.Swell(70 * kStepsPerBar, 72 * kStepsPerBar, Voice::Snare, 0.25, 1.0);
    s.Riser(70, 2, 0.9);
    s.Crash(56, 0.8);
  }
  // A'', bars 72-87: the climbing tune, doubled an octave down, driving bass, high arpeggio.
  {
    const auto chords = Chords(kChordsA, 0);
    const Tune tune = ClimbingA();
    s.Melody(Voice::Lead, 72, tune, 0, 0.95, 1.0);
    s.Melody(Voice::Square, 72, tune, -12, 0.4, 0.5);
    s.Arp(72, chords, 74, 0.3, 0.7, 0.8);
    s.Pad(72, chords, 0.35, 0.5);
    s.Bass(72, chords, BassLine::Drive, 0.85, 0.6);
    s.Drums(72, 15, kBeatA2, 1.0);
    s.Fill(87, 0.9);
    s.Swell(87 * kStepsPerBar, 88 * kStepsPerBar, Voice::Snare, 0.5, 0.9);
    s.Crash(72, 1.0);
    s.Crash(80, 0.7);
  }
  // D, bars 88-103: the breakdown. Pad, a bass arpeggio whose filter opens, the arpeggio in
  // the echo, a bell call in the second half, and a build.
  {
    const auto chords = Chords(kChordsD, 0);
    s.Pad(88, chords, 0.8, 0.35);
    s.Bass(88, chords, BassLine::Arpeggio, 0.75, 0.8);
    s.Arp(88, chords, 62, 0.45, 0.3, 0.6);
    s.Melody(Voice::Bell, 96, kTuneCall, 0, 0.8, 0.6);
    s.Drums(92, 4, kOffHats, 0.45);
    s.Drums(96, 6, kHalfKick, 0.6);
    s.Drums(102, 1, kSnare8, 0.8);
    s.Drums(103, 1, kSnare16, 0.9);
    s.Swell(102 * kStepsPerBar, 104 * kStepsPerBar, Voice::Snare, 0.2, 1.0);
    s.Riser(100, 4, 0.9);
  }
  // B', bars 104-119: the second theme on the saw lead with its harmony, turning to B major.
  {
    const auto chords = Chords(kChordsPivotB, 0);
    Tune tune = kTuneB;
    tune.back() = kPivotBar;
    const auto notes = s.Melody(Voice::Lead, 104, tune, 0, 0.9, 0.9);
    std::vector<Note> harmonised(notes.begin(), notes.end());
    std::erase_if(harmonised, [](const Note& n) { return n.step >= 119 * kStepsPerBar; });
    s.Harmony(harmonised, chords, 104, kD, 0.45);
    s.Stabs(104, chords, 0.5);
    s.Pad(104, chords, 0.3, 0.5);
    s.Bass(104, chords, BassLine::Syncopated, 0.9, 0.65);
    s.Drums(104, 15, kBeatB2, 0.95);
    s.Fill(119, 1.0);
    s.Swell(119 * kStepsPerBar, 120 * kStepsPerBar, Voice::Snare, 0.5, 1.0);
    s.Crash(104, 1.0);
    s.Crash(112, 0.7);
  }
  // A''', bars 120-135: the climbing tune in E minor, everything in.
  {
    const int up = 2;
    const auto chords = Chords(kChordsA, up);
    const Tune tune = ClimbingA();
    const auto notes = s.Melody(Voice::Lead, 120, tune, up, 1.0, 1.0);
    s.Melody(Voice::Square, 120, tune, up - 12, 0.4, 0.55);
    s.Harmony(notes, chords, 120, kD + up, 0.4);
    s.Arp(120, chords, 74, 0.3, 0.75, 0.85);
    s.Pad(120, chords, 0.45, 0.55);
    s.Bass(120, chords, BassLine::Drive, 0.9, 0.7);
    s.Drums(120, 15, kBeatA2, 1.0);
    s.Drums(135, 1, kBeatA, 0.9);
    s.Crash(120, 1.0);
    s.Crash(128, 0.8);
  }
  // Outro, bars 136-143: back home in D minor, the bell recalls the tune, the beat thins out
  // and the arpeggio darkens to where the intro begins; A major leads into its D minor.
  {
    const auto chords = Chords(kChordsOutro, 0);
    const Tune recall(kTuneA.begin(), kTuneA.begin() + 4);
    s.Melody(Voice::Bell, 136, recall, 0, 0.6, 0.5);
    s.Pad(136, chords, 0.7, 0.4);
    s.Arp(136, chords, 62, 0.5, 0.7, 0.12);
    s.Bass(136, std::vector<Chord>(chords.begin(), chords.begin() + 4), BassLine::Octaves, 0.8,
           0.45);
    s.Bass(140, std::vector<Chord>(chords.begin() + 4, chords.end()), BassLine::Long, 0.6, 0.25);
    s.Drums(136, 4, kKickHats, 0.8);
    s.Drums(140, 4, kHatsOnly, 0.5);
    s.Swell(136 * kStepsPerBar, 144 * kStepsPerBar, Voice::HatClosed, 1.0, 0.6);
    s.Crash(136, 0.9);
  }
  return s.events;
}

}  // namespace snd
