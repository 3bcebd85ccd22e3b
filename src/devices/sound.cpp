#include "devices/sound.h"

#include "shell/game.h"

fx fx::Play(Game& g, const platform::SoundHandle& sound, float volume, int32_t tag) {
  platform::Audio& audio = g.pf.audio;
  fx& record = g.fxList.Add(fx{});
  record.channel = audio.CueSound(sound);
  record.tag = tag;
  // Cued paused at full volume: the volume is set before the first sample is heard.
  audio.SetChannelVolume(record.channel, volume);
  audio.ResumeChannel(record.channel);
  return record;
}

void fx::check(Game& g) {
  g.fxList.ForEach([&](fx& record) {
    if (!g.pf.audio.ChannelPlaying(record.channel)) g.fxList.Remove(&record);
  });
}

namespace {

struct SoundEntry {
  platform::SoundHandle Game::*sound;
  const char* path;
  int32_t flags;
};

// In loading order, from assets/manifest.txt.
constexpr SoundEntry kSounds[] = {
#define KRELLIX_SOUND(global, path, flags) {&Game::global, path, flags},
#include "asset_sounds.inc"
#undef KRELLIX_SOUND
};

}  // namespace

void PreloadSounds(Game& g) {
  // The music first: it takes longest. The effects are converted to the output's rate with a
  // careful resampler, which costs enough to be worth doing beside the intro too.
  for (const SoundEntry& e : kSounds)
    if (e.sound == &Game::music) g.pf.audio.PreloadSound(g.pf.assets, e.path, e.flags);
  for (const SoundEntry& e : kSounds)
    if (e.sound != &Game::music) g.pf.audio.PreloadSound(g.pf.assets, e.path, e.flags);
}

bool LoadSounds(Game& g) {
  // All eight are loaded before the one test.
  bool all = true;
  for (const SoundEntry& e : kSounds) {
    g.*e.sound = g.pf.audio.LoadSound(g.pf.assets, e.path, e.flags);
    all = all && g.*e.sound != nullptr;
  }
  return all;
}
