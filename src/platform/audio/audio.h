// Sounds and the mixer. Called by the game's sound routines: loading at start-up, then cueing,
// pausing, resuming, stopping and asking about channels. Three variants, chosen when the
// platform is made: the system's sound output (here), mixed on the system's audio thread
// without the game ever waiting; the silent layer for a machine without one
// (audio_silent.h): sounds still load, channels are handed out, nothing plays and every
// channel reads as not playing; and the mixer that tests run by hand (audio_manual.h).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/assets.h"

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

// What an Ogg Vorbis stream holds, from its headers once its pages are checked whole; null
// when DecodeOgg would refuse it before decoding anything.
struct OggFormat {
  int32_t rate = 0;
  int32_t channels = 0;
  int64_t frames = 0;
  bool sized = false;  // one plain stream whose length can be trusted before it is decoded
};
std::optional<OggFormat> ReadOgg(std::span<const uint8_t> bytes);
// Decodes a sized stream into `out` (frames x channels samples), as DecodeOgg does, making the
// frames known in `progress` (when given) as they come; `tailFirst` frames at the end, when
// asked for, are decoded early, with the first ones. False, and progress failed, on any damage.
class Progress;
bool DecodeOggInto(std::span<const uint8_t> bytes, const OggFormat& format, std::span<int16_t> out,
                   Progress* progress, int32_t threads = 0, int64_t tailFirst = 0);

struct Sound;  // converted once to the output's format and rate
using SoundHandle = std::shared_ptr<Sound>;
using Channel = uint32_t;  // 0 is no channel; a handle is never handed out twice

// What the sounds are converted to: rate 0 is no output, the sounds are only checked.
struct OutputFormat {
  int32_t rate = 0;
  int32_t channels = 0;
};

class Audio {
 public:
  virtual ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // True on the silent layer: nothing is ever heard.
  virtual bool silent() const = 0;

  // flags 0 plays once, non-zero loops. Null when the data cannot be read or decoded.
  SoundHandle LoadSound(const AssetStore& store, std::string_view path, int32_t flags);
  // Starts decoding a sound on a worker thread; the LoadSound of the same path takes it, as soon
  // as it can be cued: a long Ogg stream at once, its frames then filled from the first on
  // while it plays (far faster than it plays), any other sound once whole.
  void PreloadSound(const AssetStore& store, std::string_view path, int32_t flags);
  void FreeSound(SoundHandle& sound);

  virtual Channel CueSound(const SoundHandle& sound) = 0;
  // Kept as volume * 4096, truncated.
  virtual void SetChannelVolume(Channel channel, float volume) = 0;
  virtual void ResumeChannel(Channel channel) = 0;
  virtual void PauseChannel(Channel channel) = 0;
  virtual void StopChannel(Channel channel) = 0;
  virtual bool ChannelPlaying(Channel channel) = 0;

 protected:
  explicit Audio(OutputFormat format);
  // Joins the decoding still under way; every variant calls it before it lets go of anything.
  void JoinPreloads();

 private:
  struct Preload;
  OutputFormat format_;
  std::map<std::string, std::unique_ptr<Preload>, std::less<>> preloads_;
  std::vector<std::unique_ptr<Preload>> filling_;  // taken by their loads, still being filled
};

// The system's sound output, or null when there is none (no device, no driver).
std::unique_ptr<Audio> OpenSystemAudio();

}  // namespace platform
