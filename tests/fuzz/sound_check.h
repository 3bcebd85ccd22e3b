// What the WAV and Ogg targets check of every decoded sound, and the same bytes taken through
// the sound loader and a mixer opened for the test, as the game loads and plays them.
#pragma once
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/testing/audio_manual.h"

inline void CheckPcm(const platform::Pcm& pcm, int32_t maxChannels) {
  FUZZ_CHECK(pcm.channels >= 1 && pcm.channels <= maxChannels);
  FUZZ_CHECK(pcm.rate >= 1000 && pcm.rate <= 384000);
  FUZZ_CHECK(!pcm.samples.empty());
  FUZZ_CHECK(pcm.samples.size() % static_cast<size_t>(pcm.channels) == 0);
}

// Loaded exactly when decodable (as either kind: the loader tells them apart by their bytes),
// once and looping; played for a while, stopped and freed. A sound that plays once must have
// ended soon after its own length.
inline void CheckThroughMixer(std::span<const uint8_t> bytes, const std::string& path) {
  constexpr int32_t kRate = 44100;
  constexpr size_t kBlock = 1024;
  constexpr int64_t kMostBlocks = 64;
  static platform::ManualAudio audio(kRate, 2);  // one mixer for the whole run, as in the game
  std::unique_ptr<platform::Pcm> pcm = platform::DecodeWav(bytes);
  if (!pcm) pcm = platform::DecodeOgg(bytes);
  platform::AssetStore store;
  store.Register(path, bytes.data(), bytes.size());
  std::vector<int16_t> out(kBlock * 2);
  for (const int32_t flags : {0, 1}) {
    platform::SoundHandle sound = audio.LoadSound(store, "incbin::" + path, flags);
    // Output frames of the sound, rounded up. A sound shorter than half an output frame has
    // nothing left to play at the output's rate, and the loader refuses it.
    const int64_t length = pcm ? (pcm->frames() * kRate + pcm->rate - 1) / pcm->rate : 0;
    const bool audible = pcm && (pcm->frames() * kRate * 2 >= pcm->rate);
    FUZZ_CHECK((sound != nullptr) == audible);
    if (!sound) continue;
    const platform::Channel channel = audio.CueSound(sound);
    audio.SetChannelVolume(channel, 0.7f);
    audio.ResumeChannel(channel);
    // One block more for the mixer to notice the end.
    const int64_t blocks = (length + static_cast<int64_t>(kBlock) - 1) / kBlock + 1;
    for (int64_t b = 0; b < std::min(blocks, kMostBlocks); ++b) audio.Mix(out);
    if (flags == 0 && blocks <= kMostBlocks) FUZZ_CHECK(!audio.ChannelPlaying(channel));
    if (flags != 0) FUZZ_CHECK(audio.ChannelPlaying(channel));
    audio.StopChannel(channel);
    audio.Mix(out);
    FUZZ_CHECK(!audio.ChannelPlaying(channel));
    audio.FreeSound(sound);
  }
}
