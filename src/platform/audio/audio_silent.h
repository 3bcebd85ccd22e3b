// The sound layer of a machine without a sound output: sounds still load and are checked,
// channels are handed out, nothing plays and every channel reads as not playing. The platform
// makes it when the system's output cannot be opened, or when the options ask for no sound.
#pragma once
#include "platform/audio/audio.h"

namespace platform {

class SilentAudio final : public Audio {
 public:
  SilentAudio() : Audio(OutputFormat{}) {}
  bool silent() const override { return true; }
  Channel CueSound(const SoundHandle& sound) override {
    if (!sound || next_ == 0) return 0;  // 0 once every handle has been given
    return next_++;
  }
  void SetChannelVolume(Channel, float) override {}
  void ResumeChannel(Channel) override {}
  void PauseChannel(Channel) override {}
  void StopChannel(Channel) override {}
  bool ChannelPlaying(Channel) override { return false; }

 private:
  Channel next_ = 1;
};

}  // namespace platform
