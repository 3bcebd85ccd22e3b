// The system's sound output on Linux and Windows: SDL's audio device, whose thread pulls
// every block from the mixer.
#include <SDL.h>

#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

namespace platform {
namespace {

constexpr int32_t kOutputRate = 44100;
constexpr int32_t kOutputChannels = 2;

class SystemAudio final : public MixerAudio {
 public:
  // The device is opened before the mixer exists (its rate decides the mixer's), so the
  // device's thread reaches the mixer through this cell, filled before the device starts.
  struct Relay {
    Mixer* mixer = nullptr;
    static void Fill(void* self, Uint8* stream, int length) {
      static_cast<Relay*>(self)->mixer->Mix(
          {reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / sizeof(int16_t)});
    }
  };

  SystemAudio(SDL_AudioDeviceID device, const SDL_AudioSpec& have, std::unique_ptr<Relay> relay)
      : MixerAudio(have.freq, have.channels), device_(device), relay_(std::move(relay)) {
    relay_->mixer = &mixer_;
    SDL_PauseAudioDevice(device_, 0);
  }
  ~SystemAudio() override {
    JoinPreloads();
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  SDL_AudioDeviceID device_;
  std::unique_ptr<Relay> relay_;
};

}  // namespace

std::unique_ptr<Audio> OpenSystemAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto relay = std::make_unique<SystemAudio::Relay>();
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = kOutputChannels;
  want.samples = static_cast<Uint16>(Mixer::kBlockFrames);
  want.callback = &SystemAudio::Relay::Fill;
  want.userdata = relay.get();
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SystemAudio>(device, have, std::move(relay));
}

}  // namespace platform
