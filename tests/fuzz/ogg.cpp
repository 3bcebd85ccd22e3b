// Ogg Vorbis files as any bytes: a decoded sound must have a sane rate and channel count and
// whole frames only. Mutated pages are tried again with their checksums put right.
#include <algorithm>
#include <vector>

#include "checksums.h"
#include "fuzz_check.h"
#include "platform/audio.h"
#include "sound_check.h"

namespace {

void CheckOgg(std::span<const uint8_t> bytes) {
  const auto pcm = platform::DecodeOgg(bytes);
  CheckThroughMixer(bytes, "music/sound.ogg");
  if (pcm) CheckPcm(*pcm, 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::AsGivenAndRepaired({data, size}, fuzz::WithOggChecksums, CheckOgg);
  return 0;
}
