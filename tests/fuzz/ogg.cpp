// Ogg Vorbis files as any bytes: a decoded sound must have a sane rate and channel count and
// whole frames only, and come out the same whether decoded in one piece or several. Mutated
// pages are tried again with their checksums put right.
#include <algorithm>
#include <vector>

#include "checksums.h"
#include "fuzz_check.h"
#include "platform/audio/audio.h"
#include "sound_check.h"

namespace {

void CheckOgg(std::span<const uint8_t> bytes) {
  const auto pcm = platform::DecodeOgg(bytes, 1);
  // A long stream decoded in pieces side by side gives the same samples as in one piece.
  const auto pieces = platform::DecodeOgg(bytes, 3);
  FUZZ_CHECK((pieces != nullptr) == (pcm != nullptr));
  if (pcm) {
    CheckPcm(*pcm, 8);
    FUZZ_CHECK(pieces->rate == pcm->rate && pieces->channels == pcm->channels);
    FUZZ_CHECK(pieces->samples == pcm->samples);
  }
  CheckThroughMixer(bytes, "music/sound.ogg");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::AsGivenAndRepaired({data, size}, fuzz::WithOggChecksums, CheckOgg);
  return 0;
}
