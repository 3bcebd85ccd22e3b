// Sounds and the mixer. Called by the game's sound routines: loading at start-up, then cueing,
// pausing, resuming, stopping and asking about channels. The mixer runs on the system's audio
// thread; requests reach it without the game ever waiting. Without a sound output the layer
// is silent: sounds still load, channels are handed out, nothing plays and every channel
// reads as not playing.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/assets.h"

namespace platform {

// Decoded PCM as read from its file: interleaved 16-bit, at its own rate.
struct Pcm {
  int32_t rate = 0;
  int32_t channels = 0;
  std::vector<int16_t> samples;
  int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};
// RIFF WAV: 16-byte PCM format chunk, 8-bit unsigned or 16-bit signed, mono or stereo.
std::unique_ptr<Pcm> DecodeWav(std::span<const uint8_t> bytes);
// Ogg Vorbis, decoded whole from memory with libvorbisfile. A long stream is decoded in
// pieces side by side (up to `threads`, 0 for the machine's cores): the same samples, sooner.
std::unique_ptr<Pcm> DecodeOgg(std::span<const uint8_t> bytes, int32_t threads = 0);

struct Sound;  // converted once to the output's format and rate
using SoundHandle = std::shared_ptr<Sound>;
using Channel = uint32_t;  // 0 is no channel; a handle is never handed out twice

struct MixerInternals;

class Audio {
 public:
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Opens the system's output; false leaves the silent layer (no message).
  bool Open();
  bool silent() const;

  // flags 0 plays once, non-zero loops. Null when the data cannot be read or decoded.
  SoundHandle LoadSound(const AssetStore& store, std::string_view path, int32_t flags);
  // Starts decoding a sound on a worker thread; the LoadSound of the same path joins it.
  void PreloadSound(const AssetStore& store, std::string_view path, int32_t flags);
  void FreeSound(SoundHandle& sound);

  Channel CueSound(const SoundHandle& sound);
  void SetChannelVolume(Channel channel, float volume);  // kept as volume * 4096, truncated
  void ResumeChannel(Channel channel);
  void PauseChannel(Channel channel);
  void StopChannel(Channel channel);
  bool ChannelPlaying(Channel channel);

  // Mixes the next frames into out (interleaved at the output's format) as the audio thread
  // would; tests call it on a mixer opened with OpenForTest. `sum`, when as large as out, is
  // given the plain sum of the channels, before the master stage.
  void MixForTest(std::span<int16_t> out, std::span<int32_t> sum = {});
  bool OpenForTest(int32_t rate, int32_t channels);

 private:
  MixerInternals* internals_ = nullptr;
};

}  // namespace platform
