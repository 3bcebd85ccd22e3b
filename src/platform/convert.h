// The one conversion a sound goes through, at load: to the output's rate and channel count.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/mixer.h"

namespace platform {

// Exactly round(frames x rate / pcm.rate) frames, converted with the loop in mind when `loop`
// is set. Takes the samples out of `pcm`. Null when the sound has no frames or the converter
// fails.
std::unique_ptr<Sound> ConvertSound(Pcm& pcm, int32_t rate, int32_t channels, bool loop);

}  // namespace platform
