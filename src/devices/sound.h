// Every sound is started with fx::Play, which gives it a channel of its own; fx::check forgets
// the records of channels that have finished.
#pragma once
#include <cstdint>

#include "platform/audio/audio.h"

struct Game;

struct fx {
  platform::Channel channel = 0;
  int32_t tag = 0;      // kept, never read: Play stores it, nothing looks at it
  float unused = 0.0f;  // kept, never read

  // Returns a copy of the record (the one in fxList may be dropped by check).
  static fx Play(Game& g, const platform::SoundHandle& sound, float volume, int32_t tag = 0);
  static void check(Game& g);
};

// Starts decoding and converting every sound on worker threads, for LoadSounds to take when
// it gets there.
void PreloadSounds(Game& g);
// Loads the seven effects and the music; false when any failed (after loading all eight).
bool LoadSounds(Game& g);
