// The mixer behind platform::Audio, apart from any sound output so that a test can drive it.
// The game thread owns the channel table; the audio thread owns the playing positions. They
// share only atomics: a single-producer/single-consumer ring of new cues, and per slot the
// wanted state, the volume and the handle the mixer has finished with.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/audio.h"

namespace platform {

// A sound as the output plays it: interleaved 16-bit at the output's rate and channel count.
// Its samples may still be being filled, from the first frame on, as it plays: `ready` frames
// of them are there (published with release ordering after the samples). A channel plays only
// as far as that, and holds its place in silence should it ever catch up; a loop goes back to
// the first frame only once every frame is there.
struct Sound {
  std::vector<int16_t> samples;  // frames x channels, at their whole length from the start
  size_t frames = 0;
  int32_t channels = 0;
  bool loop = false;
  std::atomic<size_t> ready{0};
};

class Mixer {
 public:
  static constexpr uint32_t kSlots = 4095;      // channels at once
  static constexpr size_t kBlockFrames = 1024;  // the largest pass; the output buffer is no larger

  // The master stage: every output sample is the plain sum while the sum stays within the
  // knee; above it a peak limiter with a soft knee holds the output below full scale.
  static constexpr int32_t kKnee = 30000;     // -0.8 dBFS: above every sound played alone
  static constexpr int32_t kCeiling = 32600;  // -0.04 dBFS, never reached

  Mixer(int32_t channels, int32_t rate);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int32_t channels() const { return channels_; }

  // Game thread.
  Channel Cue(const SoundHandle& sound);
  void SetVolume(Channel channel, int32_t volume);
  void Resume(Channel channel);
  void Pause(Channel channel);
  void Stop(Channel channel);
  bool Playing(Channel channel);

  // Audio thread: the next frames of the output, interleaved; `sum`, when not empty (as large
  // as out), is given the channels' plain sum as well.
  void Mix(std::span<int16_t> out, std::span<int32_t> sum = {});

 private:
  enum Want : uint8_t { kPaused, kPlaying, kStopped };

  struct Shared {
    std::atomic<uint8_t> want{kPaused};
    std::atomic<int32_t> volume{4096};
    std::atomic<uint32_t> done{0};  // the last handle the mixer let go of
  };
  struct Owned {  // game thread only
    Channel handle = 0;
    bool stopped = false;
    SoundHandle sound;  // kept alive until the mixer has let go of it
  };
  struct Voice {  // audio thread only
    Channel handle = 0;
    uint32_t slot = 0;
    const Sound* sound = nullptr;
    size_t pos = 0;
  };
  struct CueRequest {
    Channel handle = 0;
    const Sound* sound = nullptr;
  };
  // Every cue waiting in the ring holds a slot the mixer has not let go of yet, so the ring
  // can never hold more than kSlots requests.
  static constexpr uint32_t kRingSize = 4096;

  Owned* Live(Channel channel);
  bool Reclaim(Owned& owned, uint32_t slot);
  void MixBlock(std::span<int16_t> out, std::span<int32_t> sum);
  void Release(size_t active_index);
  void Master(std::span<int16_t> out);

  const int32_t channels_;
  Channel next_ = 1;
  std::vector<Owned> owned_;
  std::unique_ptr<Shared[]> shared_;
  std::array<CueRequest, kRingSize> ring_{};
  std::atomic<uint32_t> ring_head_{0};  // written by the game thread
  uint32_t ring_tail_ = 0;              // audio thread
  std::vector<Voice> active_;           // audio thread; reserved for every slot
  std::vector<int32_t> sum_;            // audio thread; one block
  // How far the limiter's gain is below 1 (audio thread): 0 when the output is the sum. The
  // gain falls ahead of a peak within a pass, holds for 20 ms and recovers over a tenth of a
  // second, until it is 1 again.
  float dip_ = 0.0f;
  float attackStep_ = 0.0f;       // the largest fall of the gain per frame ahead of a peak
  float release_ = 0.0f;          // the share of the way back to 1 made per frame
  size_t holdFrames_ = 0;         // the gain stays down this long after a peak, so that a
  size_t held_ = 0;               // held tone is not modulated by its own peaks
  std::vector<float> frameGain_;  // audio thread; one block
};

// A sound layer over a mixer: the system's output (audio.cpp) and the one tests run by hand
// (audio_manual.h). The mixer works on whole blocks; nothing here is called per sample.
class MixerAudio : public Audio {
 public:
  bool silent() const override { return false; }
  Channel CueSound(const SoundHandle& sound) override;
  void SetChannelVolume(Channel channel, float volume) override;
  void ResumeChannel(Channel channel) override;
  void PauseChannel(Channel channel) override;
  void StopChannel(Channel channel) override;
  bool ChannelPlaying(Channel channel) override;

 protected:
  MixerAudio(int32_t rate, int32_t channels);
  Mixer mixer_;
};

}  // namespace platform
