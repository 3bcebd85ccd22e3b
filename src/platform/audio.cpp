#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <thread>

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

// SDL's own converter, fed in large pieces so that the resampler runs on with few seams and
// SDL never holds the whole sound. SDL keeps back the last frames of a stream as padding for
// its filter (and some versions lose them at the flush), so silence follows the sound and the
// result is cut to the sound's own length at the new rate.
std::unique_ptr<Sound> Convert(Pcm& pcm, OutputFormat to) {
  auto sound = std::make_unique<Sound>();
  sound->channels = to.channels;
  const size_t in_frames = static_cast<size_t>(pcm.frames());
  const auto in_rate = static_cast<size_t>(pcm.rate), out_rate = static_cast<size_t>(to.rate);
  const size_t out_frames = (in_frames * out_rate + in_rate / 2) / in_rate;
  if (pcm.rate == to.rate && pcm.channels == to.channels) {
    sound->samples = std::move(pcm.samples);
  } else {
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(pcm.channels), pcm.rate, AUDIO_S16SYS,
                           static_cast<Uint8>(to.channels), to.rate);
    if (!stream) return nullptr;
    std::vector<int16_t>& out = sound->samples;
    out.reserve((out_frames + 1) * static_cast<size_t>(to.channels));
    auto take = [&] {
      for (int avail; (avail = SDL_AudioStreamAvailable(stream)) > 0;) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(avail) / sizeof(int16_t));
        const int got = SDL_AudioStreamGet(stream, out.data() + at, avail);
        out.resize(at + static_cast<size_t>(std::max(got, 0)) / sizeof(int16_t));
        if (got <= 0) return got == 0;
      }
      return true;
    };
    auto put = [&](const int16_t* samples, size_t count) {
      return SDL_AudioStreamPut(stream, samples, static_cast<int>(count * sizeof(int16_t))) == 0 &&
             take();
    };
    const size_t piece = (size_t{1} << 18) * static_cast<size_t>(pcm.channels);
    bool ok = true;
    for (size_t at = 0; ok && at < pcm.samples.size(); at += piece)
      ok = put(pcm.samples.data() + at, std::min(piece, pcm.samples.size() - at));
    std::vector<int16_t>().swap(pcm.samples);
    const std::vector<int16_t> silence(
        2048 * (1 + in_rate / out_rate) * static_cast<size_t>(pcm.channels), 0);
    ok = ok && put(silence.data(), silence.size()) && SDL_AudioStreamFlush(stream) == 0 && take();
    SDL_FreeAudioStream(stream);
    if (!ok) return nullptr;
    out.resize(std::min(out.size(), out_frames * static_cast<size_t>(to.channels)));
  }
  sound->frames = sound->samples.size() / static_cast<size_t>(to.channels);
  sound->samples.shrink_to_fit();
  if (sound->frames == 0) return nullptr;
  return sound;
}

// Reads nothing of SDL's state but the converter, so it may run on a worker thread.
std::unique_ptr<Sound> Prepare(const std::optional<std::vector<uint8_t>>& bytes, OutputFormat to) {
  if (!bytes) return nullptr;
  try {
    std::unique_ptr<Pcm> pcm = Decode(*bytes);
    if (!pcm) return nullptr;
    if (to.rate == 0) return std::make_unique<Sound>();  // silent: checked, never played
    return Convert(*pcm, to);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

struct Preload {
  std::thread worker;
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
  in.mixer = std::make_unique<Mixer>(have.channels);
  SDL_PauseAudioDevice(in.device, 0);
  return true;
}

bool Audio::OpenForTest(int32_t rate, int32_t channels) {
  MixerInternals& in = *internals_;
  in.Close();
  if (rate < 1000 || channels < 1 || channels > 8) return false;
  in.format = {rate, channels};
  in.mixer = std::make_unique<Mixer>(channels);
  return true;
}

bool Audio::silent() const { return !internals_->mixer; }

SoundHandle Audio::LoadSound(const AssetStore& store, std::string_view path, int32_t flags) {
  std::unique_ptr<Sound> sound;
  auto& preloads = internals_->preloads;
  if (auto it = preloads.find(path); it != preloads.end()) {
    it->second->worker.join();
    sound = std::move(it->second->result);
    preloads.erase(it);
  } else {
    sound = Prepare(ReadAsset(store, path), internals_->format);
  }
  if (!sound) return nullptr;
  sound->loop = flags != 0;
  return SoundHandle(std::move(sound));
}

void Audio::PreloadSound(const AssetStore& store, std::string_view path, int32_t) {
  auto& preloads = internals_->preloads;
  if (preloads.find(path) != preloads.end()) return;
  // The bytes are read here, so the worker never looks at the store.
  auto preload = std::make_unique<Preload>();
  try {
    preload->worker = std::thread([bytes = ReadAsset(store, path), to = internals_->format,
                                   into = preload.get()] { into->result = Prepare(bytes, to); });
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

void Audio::MixForTest(std::span<int16_t> out) {
  MixerInternals& in = *internals_;
  // With a device open the audio thread is the mixer's only reader.
  if (in.mixer && in.device == 0)
    in.mixer->Mix(out);
  else
    std::fill(out.begin(), out.end(), int16_t{0});
}

}  // namespace platform
