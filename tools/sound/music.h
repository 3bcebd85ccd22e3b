// The game's music: a looping piece written as a score of note events (Compose) and played by
// a handful of small synthesisers into one loop of stereo samples (Perform).
#pragma once
#include <cstdint>
#include <vector>

namespace snd {

constexpr int32_t kMusicRate = 44100;
// One sixteenth note: 4345 frames, so a beat is 17380 frames (152.2 beats a minute) and the
// 144 bars of the piece fill the loop to the frame.
constexpr int32_t kStepFrames = 4345;
constexpr int32_t kStepsPerBar = 16;
constexpr int32_t kBars = 144;
constexpr int64_t kMusicFrames = int64_t{kStepFrames} * kStepsPerBar * kBars;
static_assert(kMusicFrames == 10010880);

enum class Voice {
  Lead,     // detuned saws, the main tune
  Square,   // pulse lead, the second theme and octave doubling
  Bell,     // FM bell, the bridge and the quiet passages
  Harmony,  // soft pulse a third under the tune
  Bass,
  Pad,   // slow detuned saws through the chorus
  Stab,  // short chord plucks
  Arp,   // sixteenth-note chord arpeggio through the echo
  Kick,
  Snare,
  HatClosed,
  HatOpen,
  Crash,
  Riser,  // a noise sweep into a new section
  kCount
};

struct Event {
  Voice voice;
  int32_t step;    // start, in sixteenths from the top of the loop
  int32_t length;  // held for this many sixteenths
  double note;     // MIDI note number (60 is middle C); unused by the drums
  double velocity;
  double bright;  // 0 .. 1: how far the voice's filter opens
};

std::vector<Event> Compose();

struct StereoLoop {
  std::vector<float> left, right;  // kMusicFrames each; frame kMusicFrames - 1 leads into 0
};
// Renders the score as one seamless loop: every tail that rings past the end (notes, echoes)
// is wrapped around onto the beginning.
StereoLoop Perform(const std::vector<Event>& score);
// Scales the loop so that its largest sample is `peak`.
void Master(StereoLoop& loop, double peak);

}  // namespace snd
