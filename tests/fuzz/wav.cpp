// WAV files as any bytes: a decoded sound must be mono or stereo at a sane rate, hold no more
// samples than the file has room for, and come back the same when its samples are written
// out again as a plain 16-bit file.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/audio/audio.h"
#include "sound_check.h"

namespace {

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> PlainWav(const platform::Pcm& pcm) {
  const auto channels = static_cast<uint32_t>(pcm.channels);
  const auto rate = static_cast<uint32_t>(pcm.rate);
  const auto data = static_cast<uint32_t>(pcm.samples.size() * 2);
  std::vector<uint8_t> out;
  for (const char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  Put(out, 36 + data, 4);
  for (const char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, channels, 2);
  Put(out, rate, 4);
  Put(out, rate * channels * 2, 4);
  Put(out, channels * 2, 2);
  Put(out, 16, 2);
  for (const char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  Put(out, data, 4);
  for (const int16_t s : pcm.samples) Put(out, static_cast<uint16_t>(s), 2);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto pcm = platform::DecodeWav(bytes);
  CheckThroughMixer(bytes, "sfx/sound.wav");
  if (!pcm) return 0;
  CheckPcm(*pcm, 2);
  // At least one byte of the file stands behind every sample.
  FUZZ_CHECK(pcm->samples.size() <= size);
  const auto again = platform::DecodeWav(PlainWav(*pcm));
  FUZZ_CHECK(again && again->rate == pcm->rate && again->channels == pcm->channels &&
             again->samples == pcm->samples);
  return 0;
}
