#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "platform/convert.h"
#include "platform/mixer.h"

namespace platform {
namespace {

constexpr int32_t kOutputRate = 44100;
constexpr int32_t kOutputChannels = 2;

struct OutputFormat {
  int32_t rate = 0;  // 0: no output, the sounds are only checked
  int32_t channels = 0;
};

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

struct Preload {
  std::thread worker;
  bool loop = false;  // converted for a loop or for a single play
  std::unique_ptr<Sound> result;
};

}  // namespace

struct MixerInternals {
  OutputFormat format;
  std::unique_ptr<Mixer> mixer;  // null: the silent layer
  SDL_AudioDeviceID device = 0;
  bool sdlAudio = false;
  Channel silentNext = 1;
  std::map<std::string, std::unique_ptr<Preload>, std::less<>> preloads;

  static void Fill(void* self, Uint8* stream, int length) {
    static_cast<MixerInternals*>(self)->mixer->Mix(
        {reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / sizeof(int16_t)});
  }

  void Close() {
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
    if (sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudio = false;
    mixer.reset();
    format = {};
  }
};

Audio::Audio() : internals_(new MixerInternals) {}

Audio::~Audio() {
  for (auto& [path, preload] : internals_->preloads) preload->worker.join();
  internals_->Close();
  delete internals_;
}

bool Audio::Open() {
  MixerInternals& in = *internals_;
  in.Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  in.sdlAudio = true;
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = kOutputChannels;
  want.samples = static_cast<Uint16>(Mixer::kBlockFrames);
  want.callback = &MixerInternals::Fill;
  want.userdata = &in;
  SDL_AudioSpec have{};
  in.device = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (in.device == 0) {
    in.Close();
    return false;
  }
  in.format = {have.freq, have.channels};
  in.mixer = std::make_unique<Mixer>(have.channels, have.freq);
  SDL_PauseAudioDevice(in.device, 0);
  return true;
}

bool Audio::OpenForTest(int32_t rate, int32_t channels) {
  MixerInternals& in = *internals_;
  in.Close();
  if (rate < 1000 || channels < 1 || channels > 8) return false;
  in.format = {rate, channels};
  in.mixer = std::make_unique<Mixer>(channels, rate);
  return true;
}

bool Audio::silent() const { return !internals_->mixer; }

SoundHandle Audio::LoadSound(const AssetStore& store, std::string_view path, int32_t flags) {
  std::unique_ptr<Sound> sound;
  auto& preloads = internals_->preloads;
  const bool loop = flags != 0;
  bool prepared = false;
  if (auto it = preloads.find(path); it != preloads.end()) {
    it->second->worker.join();
    // A preload for the other kind of play was converted for the wrong ends.
    prepared = it->second->loop == loop;
    sound = std::move(it->second->result);
    preloads.erase(it);
  }
  if (!prepared) sound = Prepare(ReadAsset(store, path), internals_->format, loop);
  if (!sound) return nullptr;
  sound->loop = loop;
  return SoundHandle(std::move(sound));
}

void Audio::PreloadSound(const AssetStore& store, std::string_view path, int32_t flags) {
  auto& preloads = internals_->preloads;
  if (preloads.find(path) != preloads.end()) return;
  // The bytes are read here, so the worker never looks at the store.
  auto preload = std::make_unique<Preload>();
  preload->loop = flags != 0;
  try {
    preload->worker =
        std::thread([bytes = ReadAsset(store, path), to = internals_->format,
                     into = preload.get()] { into->result = Prepare(bytes, to, into->loop); });
  } catch (const std::system_error&) {
    return;  // no thread: LoadSound decodes it itself
  }
  preloads.emplace(std::string(path), std::move(preload));
}

void Audio::FreeSound(SoundHandle& sound) { sound.reset(); }

Channel Audio::CueSound(const SoundHandle& sound) {
  MixerInternals& in = *internals_;
  if (!sound) return 0;
  if (in.mixer) return in.mixer->Cue(sound);
  return in.silentNext == 0 ? 0 : in.silentNext++;
}

void Audio::SetChannelVolume(Channel channel, float volume) {
  if (!internals_->mixer) return;
  // 12 fraction bits, truncated: 0.7 gives 2867.
  const int32_t fixed = volume > 0.0f ? static_cast<int32_t>(std::min(volume, 1.0f) * 4096.0f) : 0;
  internals_->mixer->SetVolume(channel, fixed);
}

void Audio::ResumeChannel(Channel channel) {
  if (internals_->mixer) internals_->mixer->Resume(channel);
}

void Audio::PauseChannel(Channel channel) {
  if (internals_->mixer) internals_->mixer->Pause(channel);
}

void Audio::StopChannel(Channel channel) {
  if (internals_->mixer) internals_->mixer->Stop(channel);
}

bool Audio::ChannelPlaying(Channel channel) {
  return internals_->mixer && internals_->mixer->Playing(channel);
}

void Audio::MixForTest(std::span<int16_t> out, std::span<int32_t> sum) {
  MixerInternals& in = *internals_;
  if (sum.size() != out.size()) sum = {};
  // With a device open the audio thread is the mixer's only reader.
  if (in.mixer && in.device == 0) {
    in.mixer->Mix(out, sum);
  } else {
    std::fill(out.begin(), out.end(), int16_t{0});
    std::fill(sum.begin(), sum.end(), 0);
  }
}

}  // namespace platform
