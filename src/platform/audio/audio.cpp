#include "platform/audio/audio.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <new>
#include <optional>
#include <system_error>

#include "platform/audio/convert.h"
#include "platform/audio/mixer.h"
#include "platform/audio/progress.h"
#include "platform/system/worker.h"

namespace platform {
namespace {

bool IsWav(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0;
}

using HandOut = std::function<void(SoundHandle)>;

// A long Ogg stream, handed out before it is decoded and filled from its first frame on:
// decoded straight into the sound when it has the output's format, else decoded on one side
// and converted on the other as the decoded frames come.
bool Fill(std::span<const uint8_t> bytes, const OggFormat& format, OutputFormat to, bool loop,
          const HandOut& handOut) {
  auto sound = std::make_shared<Sound>();
  sound->channels = to.channels;
  sound->loop = loop;
  if (format.rate == to.rate && format.channels == to.channels) {
    sound->frames = static_cast<size_t>(format.frames);
    sound->samples.resize(sound->frames * static_cast<size_t>(to.channels));
    Progress decoded(format.frames, &sound->ready);
    handOut(sound);
    return DecodeOggInto(bytes, format, sound->samples, &decoded);
  }
  const int64_t frames = ConvertedFrames(format.frames, format.rate, to.rate);
  if (frames == 0) return false;
  Pcm pcm;
  pcm.rate = format.rate;
  pcm.channels = format.channels;
  pcm.samples.resize(static_cast<size_t>(format.frames) * static_cast<size_t>(format.channels));
  sound->frames = static_cast<size_t>(frames);
  sound->samples.resize(sound->frames * static_cast<size_t>(to.channels));
  Progress decoded(format.frames);
  Progress made(frames, &sound->ready);
  handOut(sound);
  // A loop's first frames are made from its last ones as well: those are decoded early too.
  bool whole = false;
  auto decode = [&, tail = loop ? kLoopLeadIn : 0] {
    whole = DecodeOggInto(bytes, format, pcm.samples, &decoded, 0, tail);
  };
  Worker decoder;  // joined before the frames it fills go
  try {
    decoder = Worker(decode);
  } catch (const std::system_error&) {
    decode();  // no thread: decoded whole first
  }
  const bool converted = ConvertInto(pcm, &decoded, to.rate, loop, *sound, &made);
  if (decoder.joinable()) decoder.join();
  return whole && converted;
}

// Decodes and converts a sound for the output and hands it out, once, as soon as it can be
// cued (null when it cannot be read); returns when it is done, true when it is whole. A long
// Ogg stream whose pages are whole but whose packets fail to decode is found out only here,
// after it was handed out: it is silent from there on. Reads nothing of SDL's state, so it may
// run on a worker thread.
bool Prepare(const AssetBytes& bytes, OutputFormat to, bool loop, const HandOut& handOut) {
  bool handed = false, whole = false;
  auto once = [&](SoundHandle sound) {
    handed = true;
    handOut(std::move(sound));
  };
  try {
    std::unique_ptr<Pcm> pcm;
    std::optional<OggFormat> format;
    if (!bytes) {
    } else if (IsWav(*bytes)) {
      pcm = DecodeWav(*bytes);
    } else if (format = ReadOgg(*bytes); format && format->sized && to.rate != 0) {
      whole = Fill(*bytes, *format, to, loop, once);
    } else {
      pcm = DecodeOgg(*bytes);
    }
    if (pcm && to.rate == 0) {
      once(std::make_shared<Sound>());  // silent: checked, never played
      whole = true;
    } else if (pcm) {
      if (std::unique_ptr<Sound> sound = ConvertSound(*pcm, to.rate, to.channels, loop)) {
        once(std::move(sound));
        whole = true;
      }
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  if (!handed) handOut(nullptr);
  return whole;
}

}  // namespace

struct Audio::Preload {
  Worker worker;
  bool loop = false;             // converted for a loop or for a single play
  std::atomic<bool> out{false};  // the sound was handed out
  std::promise<SoundHandle> handed;
  std::future<SoundHandle> sound = handed.get_future();
};

Audio::Audio(OutputFormat format) : format_(format) {}

Audio::~Audio() { JoinPreloads(); }

void Audio::JoinPreloads() {
  for (auto& [path, preload] : preloads_)
    if (preload->worker.joinable()) preload->worker.join();
  for (auto& preload : filling_)
    if (preload->worker.joinable()) preload->worker.join();
}

SoundHandle Audio::LoadSound(const AssetStore& store, std::string_view path, int32_t flags) {
  SoundHandle sound;
  const bool loop = flags != 0;
  bool prepared = false;
  if (auto it = preloads_.find(path); it != preloads_.end()) {
    // Its worker may go on filling it: it is joined with the rest.
    RunWorkersUntil([&preload = *it->second] { return preload.out.load(); });
    sound = it->second->sound.get();
    // A preload for the other kind of play was converted for the wrong ends.
    prepared = it->second->loop == loop;
    filling_.push_back(std::move(it->second));
    preloads_.erase(it);
  }
  // Here the load waits for all of it, so a sound that fails late is no sound either.
  if (!prepared &&
      !Prepare(ReadAsset(store, path), format_, loop, [&](SoundHandle s) { sound = std::move(s); }))
    sound = nullptr;
  if (!sound) return nullptr;
  sound->loop = loop;
  return sound;
}

void Audio::PreloadSound(const AssetStore& store, std::string_view path, int32_t flags) {
  if (preloads_.find(path) != preloads_.end()) return;
  // The store is looked up here, so the worker never looks at it; the bytes are read (a file's)
  // or touched (the program's own) only there, which keeps the first picture from waiting.
  auto preload = std::make_unique<Preload>();
  preload->loop = flags != 0;
  try {
    preload->worker =
        Worker([source = LocateAsset(store, path), to = format_, into = preload.get()] {
          Prepare(ReadAsset(source), to, into->loop, [into](SoundHandle sound) {
            into->handed.set_value(std::move(sound));
            into->out.store(true);
          });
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

}  // namespace platform
