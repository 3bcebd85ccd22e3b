#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/convert.h"
#include "platform/mixer.h"

namespace platform {
namespace {

constexpr int32_t kOutputRate = 44100;
constexpr int32_t kOutputChannels = 2;

std::unique_ptr<Pcm> Decode(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return DecodeWav(bytes);
  return DecodeOgg(bytes);
}

// Reads nothing of SDL's state, so it may run on a worker thread.
std::unique_ptr<Sound> Prepare(const std::optional<std::vector<uint8_t>>& bytes, OutputFormat to,
                               bool loop) {
  if (!bytes) return nullptr;
  try {
    std::unique_ptr<Pcm> pcm = Decode(*bytes);
    if (!pcm) return nullptr;
    if (to.rate == 0) return std::make_unique<Sound>();  // silent: checked, never played
    return ConvertSound(*pcm, to.rate, to.channels, loop);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

// The system's output: SDL's audio device, whose thread pulls every block from the mixer.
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

struct Audio::Preload {
  std::thread worker;
  bool loop = false;  // converted for a loop or for a single play
  std::unique_ptr<Sound> result;
};

Audio::Audio(OutputFormat format) : format_(format) {}

Audio::~Audio() { JoinPreloads(); }

void Audio::JoinPreloads() {
  for (auto& [path, preload] : preloads_)
    if (preload->worker.joinable()) preload->worker.join();
}

SoundHandle Audio::LoadSound(const AssetStore& store, std::string_view path, int32_t flags) {
  std::unique_ptr<Sound> sound;
  const bool loop = flags != 0;
  bool prepared = false;
  if (auto it = preloads_.find(path); it != preloads_.end()) {
    it->second->worker.join();
    // A preload for the other kind of play was converted for the wrong ends.
    prepared = it->second->loop == loop;
    sound = std::move(it->second->result);
    preloads_.erase(it);
  }
  if (!prepared) sound = Prepare(ReadAsset(store, path), format_, loop);
  if (!sound) return nullptr;
  sound->loop = loop;
  return SoundHandle(std::move(sound));
}

void Audio::PreloadSound(const AssetStore& store, std::string_view path, int32_t flags) {
  if (preloads_.find(path) != preloads_.end()) return;
  // The bytes are read here, so the worker never looks at the store.
  auto preload = std::make_unique<Preload>();
  preload->loop = flags != 0;
  try {
    preload->worker =
        std::thread([bytes = ReadAsset(store, path), to = format_, into = preload.get()] {
          into->result = Prepare(bytes, to, into->loop);
        });
  } catch (const std::system_error&) {
    return;  // no thread: LoadSound decodes it itself
  }
  preloads_.emplace(std::string(path), std::move(preload));
}

void Audio::FreeSound(SoundHandle& sound) { sound.reset(); }

MixerAudio::MixerAudio(int32_t rate, int32_t channels)
    : Audio({rate, channels}), mixer_(channels, rate) {}

Channel MixerAudio::CueSound(const SoundHandle& sound) {
  return sound ? mixer_.Cue(sound) : Channel{0};
}

void MixerAudio::SetChannelVolume(Channel channel, float volume) {
  // 12 fraction bits, truncated: 0.7 gives 2867.
  const int32_t fixed = volume > 0.0f ? static_cast<int32_t>(std::min(volume, 1.0f) * 4096.0f) : 0;
  mixer_.SetVolume(channel, fixed);
}

void MixerAudio::ResumeChannel(Channel channel) { mixer_.Resume(channel); }
void MixerAudio::PauseChannel(Channel channel) { mixer_.Pause(channel); }
void MixerAudio::StopChannel(Channel channel) { mixer_.Stop(channel); }
bool MixerAudio::ChannelPlaying(Channel channel) { return mixer_.Playing(channel); }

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
