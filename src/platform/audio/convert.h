// The one conversion a sound goes through, at load: to the output's rate and channel count.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

namespace platform {

// Exactly round(frames x rate / pcm.rate) frames, converted with the loop in mind when `loop`
// is set. Takes the samples out of `pcm`. Null when the sound has no frames or the converter
// fails.
std::unique_ptr<Sound> ConvertSound(Pcm& pcm, int32_t rate, int32_t channels, bool loop);

// The frames a sound of `frames` at `from` Hz lasts at `to` Hz.
int64_t ConvertedFrames(int64_t frames, int32_t from, int32_t to);
// Input frames before a loop's first frame (its last ones) that the converter reads before it
// makes that frame: more than it ever reaches back.
inline constexpr int64_t kLoopLeadIn = 1 << 15;

// Converts `pcm` into `sound`, whose channels are set and whose samples are sized for
// ConvertedFrames already: the same samples as ConvertSound. Takes the input frames as
// `decoded` (when given) has them, and makes the output frames known in `converted` (when
// given) as they are made, the first ones first. False when conversion or decoding fails.
class Progress;
bool ConvertInto(const Pcm& pcm, Progress* decoded, int32_t rate, bool loop, Sound& sound,
                 Progress* converted);

}  // namespace platform
