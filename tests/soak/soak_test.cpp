// The soak test: a seeded player through every mode for a stretch of simulated time, twice.
// `krellix_soak` runs 5 simulated minutes; `krellix_soak --minutes=60` runs the full hour.
// The same player's busy minute is also heard through the mixer; `--sound-out=DIR` keeps it
// in DIR as busy_minute_sum.wav (the plain sum, clamped) and busy_minute_out.wav (the output).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/testing/audio_manual.h"
#include "shell/game.h"
#include "soak/soak_bot.h"
#include "support/wav_bytes.h"

namespace {

int64_t minutes = 5;
std::string soundOut;  // where the busy minute's sound is kept, if anywhere
constexpr int32_t kSeed = 4242;
constexpr int64_t kTicksPerMinute = 60 * 250;

// Under AddressSanitizer its own quarantine of freed memory grows the heap.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

TEST(Soak, EveryModeStaysBoundedFlatAndReproducible) {
  const int64_t ticks = minutes * kTicksPerMinute;
  const SoakFigures a = RunSoak(kSeed, ticks);
  std::cout << "soak, " << minutes << " simulated minutes:\n" << Describe(a) << "\n";
  EXPECT_EQ(a.fault, "");
  EXPECT_GE(a.ticks, ticks);
  EXPECT_TRUE(a.quitCleanly) << "Escape on the title screen did not end the frame loop";
  EXPECT_TRUE(a.scoresSaved) << "the saved table does not read back as it was";

  // Every mode, and every way in and out of it.
  EXPECT_GT(a.titles, 1);
  EXPECT_GT(a.games, 1);
  EXPECT_GT(a.startWaits, 0);
  EXPECT_GT(a.pausesWithP, 0);
  EXPECT_GT(a.pausesWithAlt, 0);
  for (int32_t way = 0; way < 3; ++way) EXPECT_GT(a.resumes[way], 0) << "resume " << way;
  EXPECT_GT(a.escapesInPlay, 0);
  EXPECT_GT(a.gameOversSkipped, 0);
  EXPECT_GT(a.gameOversFull, 0);
  EXPECT_GT(a.earlySpaces, 0);
  EXPECT_GT(a.nameEntries, 0);
  EXPECT_GT(a.backspaces, 0);
  EXPECT_GT(a.musicToggles, 0);
  EXPECT_GT(a.joypadKeys, 0);
  EXPECT_GT(a.wavesCleared, 0);
  EXPECT_GT(a.livesLost, 0);
  EXPECT_GT(a.capsules, 0);

  // One formation at most. A shot lives 236 ticks (703 px up at 3 a tick), and a volley of at
  // most three needs the trigger up in one tick and down in the next. A bomb lives at most
  // 350 ticks, and below wave 50 the formation drops one every 200 ticks on average. An
  // explosion lives 120 ticks, and a new formation needs about 100 ticks to come within reach
  // of the shots, so at most two formations' worth are alive. On the silent output every
  // channel has finished by the next tick, so only the sounds of one tick are listed. A timed
  // message lives 2 s: four per cleared wave, one per prize.
  EXPECT_LE(a.peakAliens, 48u);
  EXPECT_LE(a.peakShots, 3u * (236 / 2 + 1));
  EXPECT_LE(a.peakBombs, 32u);
  EXPECT_LE(a.peakExplosions, 2u * 48 + 1);
  EXPECT_LE(a.peakFx, 16u);
  EXPECT_LE(a.peakHud, 16u);

  // Flat: what the game holds after the first tenth of the run is all it ever holds.
  if (!kSanitized) {
    EXPECT_LE(a.rssEndKb - a.rssWarmKb, 2048) << "resident memory grew";
  }

  const SoakFigures b = RunSoak(kSeed, ticks);
  EXPECT_EQ(b.hash, a.hash) << "the same seed ended in another state";
  EXPECT_EQ(b.ticks, a.ticks);
  EXPECT_EQ(b.frames, a.frames);
  EXPECT_EQ(b.peakShots, a.peakShots);
  std::cout << "second run: state hash " << b.hash << ", resident memory " << b.rssStartKb << " -> "
            << b.rssEndKb << " KiB\n";
}

void KeepWav(const std::string& name, int32_t rate, const std::vector<int32_t>& samples) {
  if (soundOut.empty()) return;
  const std::vector<uint8_t> bytes = WavBytes(static_cast<uint32_t>(rate), 2, 16, samples);
  std::ofstream(soundOut + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A minute of the player's play with the music on, mixed as the audio thread mixes it, frame
// by frame of the scripted clock. The plain sum of the channels clips in the busy moments;
// the output never reaches full scale, and wherever the sum did not clip it is as loud as
// the sum.
TEST(SoakSound, ABusyMinuteWithTheMusicNeverClips) {
  constexpr int32_t kRate = 44100;
  std::vector<int16_t> out;
  std::vector<int32_t> sum;
  SoakOptions options;
  options.musicStaysOn = true;
  options.mixerRate = kRate;
  options.afterFrame = [&](Game& g, int64_t ms) {
    const auto due = static_cast<size_t>(ms * kRate / 1000) * 2;
    if (due <= out.size()) return;
    const size_t at = out.size();
    out.resize(due);
    sum.resize(due);
    platform::Manual(g.pf.audio).Mix(std::span(out).subspan(at), std::span(sum).subspan(at));
  };
  const SoakFigures f = RunSoak(kSeed, kTicksPerMinute, options);
  ASSERT_EQ(f.fault, "");
  ASSERT_GE(out.size(), size_t{2} * 59 * kRate);

  int64_t clippedBefore = 0, fullScaleAfter = 0;
  int32_t peakAfter = 0;
  double sumPower = 0.0, outPower = 0.0;  // over the stretches where the sum did not clip
  constexpr size_t kWindow = 2 * kRate / 10;
  for (size_t from = 0; from < out.size(); from += kWindow) {
    const size_t to = std::min(out.size(), from + kWindow);
    bool clipped = false;
    double s2 = 0.0, o2 = 0.0;
    for (size_t k = from; k < to; ++k) {
      const bool over = sum[k] > 32767 || sum[k] < -32768;
      clipped |= over;
      clippedBefore += over ? 1 : 0;
      fullScaleAfter += out[k] >= 32767 || out[k] <= -32768 ? 1 : 0;
      peakAfter = std::max<int32_t>(peakAfter, std::abs(out[k]));
      s2 += static_cast<double>(sum[k]) * sum[k];
      o2 += static_cast<double>(out[k]) * out[k];
    }
    if (clipped) continue;
    sumPower += s2;
    outPower += o2;
  }
  const double loudness = 10.0 * std::log10(outPower / sumPower);
  std::cout << "busy minute: " << f.games << " games, waves cleared " << f.wavesCleared
            << ", peak fx " << f.peakFx << "; samples the plain sum clipped " << clippedBefore
            << ", at full scale now " << fullScaleAfter << ", peak now " << peakAfter
            << "; loudness where nothing clipped " << loudness << " dB from the plain sum\n";
  EXPECT_GT(clippedBefore, 0) << "not a busy minute: nothing to limit";
  EXPECT_EQ(fullScaleAfter, 0);
  EXPECT_LE(peakAfter, platform::Mixer::kCeiling);
  EXPECT_LT(std::abs(loudness), 1.0);

  std::vector<int32_t> clamped(sum.size()), heard(out.begin(), out.end());
  for (size_t k = 0; k < sum.size(); ++k) clamped[k] = std::clamp(sum[k], -32768, 32767);
  KeepWav("busy_minute_sum.wav", kRate, clamped);
  KeepWav("busy_minute_out.wav", kRate, heard);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--minutes=", 10) == 0) {
      minutes = std::atoll(argv[i] + 10);
    } else if (std::strncmp(argv[i], "--sound-out=", 12) == 0) {
      soundOut = argv[i] + 12;
    } else {
      std::cerr << "usage: krellix_soak [gtest flags] [--minutes=N] [--sound-out=DIR]\n";
      return 2;
    }
  }
  if (minutes <= 0) minutes = 5;
  return RUN_ALL_TESTS();
}
