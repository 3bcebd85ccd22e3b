// STUB: the sound code replaces this file.
#include "devices/sound.h"
#include "shell/game.h"
fx fx::Play(Game& g, const platform::SoundHandle& sound, float volume, int32_t tag) {
  fx& record = g.fxList.Add(fx{});
  record.channel = g.pf.audio.CueSound(sound);
  record.tag = tag;
  g.pf.audio.SetChannelVolume(record.channel, volume);
  g.pf.audio.ResumeChannel(record.channel);
  return record;
}
void fx::check(Game& g) {
  g.fxList.ForEach([&](fx& record) { if (!g.pf.audio.ChannelPlaying(record.channel)) g.fxList.Remove(&record); });
}
bool LoadSounds(Game&) { return true; }
