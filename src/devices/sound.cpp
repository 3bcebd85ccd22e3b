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

bool LoadSounds(Game& g) {
  struct Entry {
    platform::SoundHandle Game::*sound;
    const char* path;
    int32_t flags;
  };
  static constexpr Entry kSounds[] = {
      {&Game::fxFire, "incbin::sfx/Fire.wav", 0},
      {&Game::fxDead, "incbin::sfx/ShipExplosion.wav", 0},
      {&Game::fxAlien, "incbin::sfx/AlienExplosion.wav", 0},
      {&Game::fxLife, "incbin::sfx/Life.wav", 0},
      {&Game::fxPowerUp, "incbin::sfx/PowerUp.wav", 0},
      {&Game::fxPowerDown, "incbin::sfx/PowerDown.wav", 0},
      {&Game::fxBonus, "incbin::sfx/Bonus.wav", 0},
      {&Game::music, "incbin::music/thefly.ogg", 1},
  };
  // All eight are loaded before the one test.
  bool all = true;
  for (const Entry& e : kSounds) {
    g.*e.sound = g.pf.audio.LoadSound(g.pf.assets, e.path, e.flags);
    all = all && g.*e.sound != nullptr;
  }
  return all;
}
