// The soak test: a seeded player through every mode for a stretch of simulated time, twice.
// `krellix_soak` runs 5 simulated minutes; `krellix_soak --minutes=60` runs the full hour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "soak/soak_bot.h"

namespace {

int64_t minutes = 5;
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

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--minutes=", 10) == 0) {
      minutes = std::atoll(argv[i] + 10);
    } else {
      std::cerr << "usage: krellix_soak [gtest flags] [--minutes=N]\n";
      return 2;
    }
  }
  if (minutes <= 0) minutes = 5;
  return RUN_ALL_TESTS();
}
