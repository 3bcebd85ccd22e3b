// The mixer that tests, fuzz targets and benchmarks run by hand: the same mixer as the
// system's output, with no device and no audio thread; Mix() makes the next frames when
// asked. The platform makes it when PlatformOptions::manualMix asks for it.
#pragma once
#include <cstdint>
#include <span>

#include "platform/audio/mixer.h"

namespace platform {

class ManualAudio final : public MixerAudio {
 public:
  // rate 1000 Hz or more, 1 to 8 channels (ManualMixOk).
  ManualAudio(int32_t rate, int32_t channels) : MixerAudio(rate, channels) {}

  // The next frames, interleaved at the mixer's format; `sum`, when as large as out, is given
  // the plain sum of the channels, before the master stage.
  void Mix(std::span<int16_t> out, std::span<int32_t> sum = {}) {
    if (sum.size() != out.size()) sum = {};
    mixer_.Mix(out, sum);
  }
};

constexpr bool ManualMixOk(int32_t rate, int32_t channels) {
  return rate >= 1000 && channels >= 1 && channels <= 8;
}

// A platform's sound layer, made a hand-run mixer by its options; throws std::bad_cast when it
// is not.
inline ManualAudio& Manual(Audio& audio) { return dynamic_cast<ManualAudio&>(audio); }

}  // namespace platform
