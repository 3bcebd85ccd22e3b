// The game's sound routines: fx::Play and fx::check over the real mixer rendered into a buffer,
// LoadSounds over a store of small sounds made here, and a run without any sound output.
#include "devices/sound.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/audio_manual.h"
#include "shell/game.h"
#include "support/test_world.h"
#include "support/wav_bytes.h"

namespace {

constexpr std::array<const char*, 8> kPaths = {
    "sfx/Fire.wav",    "sfx/ShipExplosion.wav", "sfx/AlienExplosion.wav", "sfx/Life.wav",
    "sfx/PowerUp.wav", "sfx/PowerDown.wav",     "sfx/Bonus.wav",          "music/thefly.ogg"};

platform::PlatformOptions NoDevices() {
  platform::PlatformOptions options;
  options.initVideo = false;
  options.openAudio = false;
  options.manualMixRate = 8000;  // mixed by hand, mono
  options.manualMixChannels = 1;
  return options;
}

// A game whose store holds a short sound of its own under each of the eight paths (the music
// too is a WAV here: a loader goes by the bytes, not the name), mixed at 8000 Hz mono.
struct SoundWorld {
  explicit SoundWorld(int broken = -1) : pf(NoDevices()), g(pf) {
    for (size_t i = 0; i < kPaths.size(); ++i) {
      const int32_t v = 1000 * static_cast<int32_t>(i + 1);
      bytes[i] = WavBytes(8000, 1, 16, std::vector<int32_t>(i == 7 ? 5 : 3, v));
      if (static_cast<int>(i) == broken) bytes[i].resize(bytes[i].size() - 1);
      pf.assets.Register(kPaths[i], bytes[i].data(), bytes[i].size());
    }
  }
  std::vector<int16_t> Mix(size_t frames) {
    std::vector<int16_t> out(frames);
    platform::Manual(pf.audio).Mix(out);
    return out;
  }

  std::array<std::vector<uint8_t>, 8> bytes;
  platform::Platform pf;
  Game g;
};

TEST(Sound, PlayStartsAtVolumeAndCheckDropsOnlyEndedRecords) {
  SoundWorld w;
  Game& g = w.g;
  platform::Platform& pf = w.pf;
  ASSERT_TRUE(LoadSounds(g));
  EXPECT_FALSE(g.fxList.exists());
  g.musicChannel = fx::Play(g, g.music, 0.7f);
  EXPECT_TRUE(g.fxList.exists());
  const fx bonus = fx::Play(g, g.fxBonus, 0.4f);
  const fx fire = fx::Play(g, g.fxFire, 1.0f);
  ASSERT_EQ(g.fxList.size(), 3u);
  EXPECT_EQ(g.fxList.First()->channel, g.musicChannel.channel);
  EXPECT_EQ(bonus.tag, 0);
  EXPECT_NE(bonus.channel, fire.channel);

  const int16_t both = static_cast<int16_t>(((8000 * 2867) >> 12) + ((7000 * 1638) >> 12) + 1000);
  EXPECT_EQ(w.Mix(1), std::vector<int16_t>{both});
  fx::check(g);
  EXPECT_EQ(g.fxList.size(), 3u);  // still sounding
  pf.audio.PauseChannel(g.musicChannel.channel);
  w.Mix(2);  // both effects have played their last sample
  fx::check(g);
  ASSERT_EQ(g.fxList.size(), 1u);  // a paused channel counts as playing
  EXPECT_EQ(g.fxList.First()->channel, g.musicChannel.channel);

  pf.audio.ResumeChannel(g.musicChannel.channel);
  const int16_t music = static_cast<int16_t>((8000 * 2867) >> 12);
  EXPECT_EQ(w.Mix(6), std::vector<int16_t>(6, music));  // it loops: the music never ends
  fx::check(g);
  EXPECT_EQ(g.fxList.size(), 1u);
  pf.audio.StopChannel(g.musicChannel.channel);
  fx::check(g);
  EXPECT_TRUE(g.fxList.empty());
  EXPECT_TRUE(g.fxList.exists());
}

TEST(Sound, LoadSoundsLoadsAllEightBeforeItFails) {
  for (int broken = 0; broken < 8; ++broken) {
    SoundWorld w(broken);
    EXPECT_FALSE(LoadSounds(w.g));
    const std::array<const platform::SoundHandle*, 8> loaded = {
        &w.g.fxFire,    &w.g.fxDead,      &w.g.fxAlien, &w.g.fxLife,
        &w.g.fxPowerUp, &w.g.fxPowerDown, &w.g.fxBonus, &w.g.music};
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(*loaded[i] == nullptr, i == broken) << kPaths[i] << ", broken " << kPaths[broken];
  }
}

TEST(SoundSilent, WithoutOutputTheSoundsLoadAndEveryRecordIsDropped) {
  TestWorld w;  // the program's own sounds, no sound output
  ASSERT_TRUE(LoadSounds(w.g));
  w.g.musicChannel = fx::Play(w.g, w.g.music, 0.7f);
  for (const platform::SoundHandle* s : {&w.g.fxFire, &w.g.fxDead, &w.g.fxAlien, &w.g.fxLife,
                                         &w.g.fxPowerUp, &w.g.fxPowerDown, &w.g.fxBonus})
    fx::Play(w.g, *s, 1.0f);
  EXPECT_EQ(w.g.fxList.size(), 8u);
  fx::check(w.g);
  EXPECT_TRUE(w.g.fxList.empty());
}

}  // namespace
