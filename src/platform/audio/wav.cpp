// RIFF WAV with a PCM format chunk: 8-bit unsigned or 16-bit signed little-endian samples.
#include <cstring>

#include "platform/audio/audio.h"
#include "platform/audio/sound_limits.h"

namespace platform {
namespace {

uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16); }
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

}  // namespace

std::unique_ptr<Pcm> DecodeWav(std::span<const uint8_t> bytes) {
  const size_t size = bytes.size();
  const uint8_t* b = bytes.data();
  if (size < 12 || !Tag(b, "RIFF") || !Tag(b + 8, "WAVE")) return nullptr;
  uint32_t channels = 0, rate = 0, bits = 0, align = 0;
  for (size_t pos = 12; size - pos >= 8;) {
    const uint8_t* chunk = b + pos;
    const size_t length = Le32(chunk + 4);
    const size_t body = pos + 8;
    // A chunk that runs past the end is a cut-off file: nothing of it is trusted.
    if (length > size - body) return nullptr;
    if (Tag(chunk, "fmt ")) {
      if (length < 16 || Le16(b + body) != 1) return nullptr;  // plain PCM only
      channels = Le16(b + body + 2);
      rate = Le32(b + body + 4);
      align = Le16(b + body + 12);
      bits = Le16(b + body + 14);
      if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) ||
          align != channels * bits / 8 || !SoundRateOk(rate))
        return nullptr;
    } else if (Tag(chunk, "data")) {
      if (align == 0) return nullptr;  // no format chunk before the samples
      const size_t frames = length / align;
      if (frames == 0 || frames > kMaxSoundFrames) return nullptr;
      auto pcm = std::make_unique<Pcm>();
      pcm->rate = static_cast<int32_t>(rate);
      pcm->channels = static_cast<int32_t>(channels);
      const size_t count = frames * channels;
      pcm->samples.resize(count);
      const uint8_t* in = b + body;
      for (size_t i = 0; i < count; ++i) {
        pcm->samples[i] = bits == 8 ? static_cast<int16_t>((in[i] - 128) * 256)
                                    : static_cast<int16_t>(Le16(in + 2 * i));
      }
      return pcm;
    }
    pos = body + length + (length & 1);  // chunks are padded to an even length
    if (pos > size) break;
  }
  return nullptr;
}

}  // namespace platform
