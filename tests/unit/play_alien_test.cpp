// The formation: its layout and entry, the strict edge tests and the step down, the animation,
// the bomb rate and aiming, the shot hits and their score, the wave's time bonus with its
// messages, the extra life of every 20th wave, and the invasion.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/modes.h"
#include "support/play_world.h"

namespace {

using Texts = std::vector<std::string>;

// A fresh formation of `wave` entering from the chosen side (the seed decides the side).
void CreateFrom(PlayWorld& w, bool fromLeft) {
  for (int32_t seed = 1;; ++seed) {
    w.g.rnd.SeedRnd(seed);
    alien::DeleteAll(w.g);
    alien::CreateAll(w.g);
    if ((w.g.alienList.First()->x == -512) == fromLeft) return;
  }
}

TEST(Formation, CreateAllLaysOutSixRowsOfEightBelowAWaveDependentTop) {
  struct Case {
    int32_t wave;
    int32_t top;
  };
  for (const Case& c : {Case{1, 72}, Case{23, 248}, Case{24, 256}, Case{90, 256}}) {
    PlayWorld w(c.wave);
    w.clock.Set(4321);
    w.g.bonusAttempt = 3;
    w.g.bonusWait = 1;
    w.g.alienDir = -1;
    alien::CreateAll(w.g);
    ASSERT_EQ(w.g.alienList.size(), 48u);
    const int32_t left = w.g.alienList.First()->x;
    EXPECT_TRUE(left == -512 || left == 1088) << left;
    int32_t i = 0;
    w.g.alienList.ForEach([&](alien& a) {
      EXPECT_EQ(a.x, left + 64 * (i % 8)) << i;
      EXPECT_EQ(a.y, c.top + 64 * (i / 8)) << i;
      EXPECT_GE(a.frame, 0);
      EXPECT_LE(a.frame, 3);
      EXPECT_GE(a.frameTimer, 1);
      EXPECT_LE(a.frameTimer, 20);
      EXPECT_EQ(std::abs(a.frameStep), 1);
      if (a.frame == 0) {
        EXPECT_EQ(a.frameStep, 1);
      } else if (a.frame == 3) {
        EXPECT_EQ(a.frameStep, -1);
      }
      ++i;
    });
    EXPECT_EQ(w.g.aliens, 48);
    EXPECT_EQ(w.g.alienDir, 1);
    EXPECT_EQ(w.g.bonusAttempt, 0);
    EXPECT_EQ(w.g.bonusWait, 0);
    EXPECT_EQ(w.g.waveStartTime, 4321);
  }
}

TEST(Formation, EntersFromTheLeftNineTimesInTwenty) {
  PlayWorld w;
  int left = 0;
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    alien::DeleteAll(w.g);
    alien::CreateAll(w.g);
    left += w.g.alienList.First()->x == -512 ? 1 : 0;
  }
  EXPECT_NEAR(left, n * 9 / 20, 4 * std::sqrt(n * 0.45 * 0.55));
}

TEST(Formation, FromTheLeftReachesTheRightEdgeOnTick1073FromTheRightTurnsAtOnce) {
  PlayWorld w;
  CreateFrom(w, true);
  for (int t = 1; t < 1073; ++t) alien::UpdateAll(w.g);
  EXPECT_EQ(w.g.alienList.First()->y, 72);
  EXPECT_EQ(w.g.alienDir, 1);
  alien::UpdateAll(w.g);  // the rightmost alien goes from 1008 to 1009
  EXPECT_EQ(w.g.alienList.First()->y, 80);
  EXPECT_EQ(w.g.alienList.First()->x, -512 + 1073);
  EXPECT_EQ(w.g.alienDir, -1);

  PlayWorld r;
  CreateFrom(r, false);
  alien::UpdateAll(r.g);
  EXPECT_EQ(r.g.alienList.First()->x, 1089);
  EXPECT_EQ(r.g.alienList.First()->y, 80);
  EXPECT_EQ(r.g.alienDir, -1);
  alien::UpdateAll(r.g);
  EXPECT_EQ(r.g.alienList.First()->x, 1088);
}

TEST(Formation, EdgeTestsAreStrictAndALostGameTurnsWithoutComingDown) {
  struct Case {
    int32_t dir;
    int32_t from;  // the alien moves one step first
    bool edge;
  };
  const Case cases[] = {{-1, 17, false}, {-1, 16, true}, {1, 1007, false}, {1, 1008, true}};
  for (const Case& c : cases) {
    for (int32_t gameOver : {0, 750}) {
      PlayWorld w;
      w.g.gameOver = gameOver;
      w.Formation({PlayWorld::At(c.from, 200), PlayWorld::At(600, 264)});
      w.g.alienDir = c.dir;
      alien::UpdateAll(w.g);
      const bool down = c.edge && gameOver == 0;
      EXPECT_EQ(w.g.alienDir, c.edge ? -c.dir : c.dir) << c.from;
      EXPECT_EQ(w.g.alienList.First()->y, down ? 208 : 200) << c.from << " over " << gameOver;
      EXPECT_EQ(w.g.alienList.First()->x, c.from + c.dir);
    }
  }
}

TEST(Formation, EachAlienCyclesItsFramesEveryTwentyTicks) {
  PlayWorld w;
  w.Formation({alien{600, 200, 0, 1, 1}, alien{600, 264, 3, 20, -1}});
  std::vector<int32_t> first;
  for (int t = 1; t <= 140; ++t) {
    alien::UpdateAll(w.g);
    if (t % 20 == 1) first.push_back(w.g.alienList.First()->frame);
  }
  EXPECT_EQ(first, (std::vector<int32_t>{1, 2, 3, 2, 1, 0, 1}));
  EXPECT_EQ(w.g.alienList.First()->frameTimer, 1);
  std::vector<int32_t> frames;
  w.g.alienList.ForEach([&](alien& a) { frames.push_back(a.frame); });
  // The second started at 3 with 20 ticks to go: seven changes later it is at 2.
  EXPECT_EQ(frames[1], 2);
}

TEST(Formation, BombsFallAtWaveOver50PlusOnePer200TicksHoweverManyAreLeft) {
  struct Case {
    int32_t wave;
    int32_t aliens;
  };
  const int32_t ticks = 200000;
  for (const Case& c : {Case{1, 48}, Case{1, 1}, Case{5, 12}, Case{50, 1}, Case{100, 3}}) {
    PlayWorld w(c.wave);
    std::vector<alien> placed;
    for (int32_t i = 0; i < c.aliens; ++i) placed.push_back(PlayWorld::At(100 + 16 * i, 200));
    w.Formation(placed);
    w.g.gameOver = 1;  // marching to and fro without coming down
    for (int32_t t = 0; t < ticks; ++t) alien::UpdateAll(w.g);
    const double expected = ticks * (c.wave / 50 + 1) / 200.0;
    EXPECT_NEAR(static_cast<double>(w.g.bombList.size()), expected, 4 * std::sqrt(expected))
        << "wave " << c.wave << ", " << c.aliens << " aliens";
  }
}

// Sideways steps of the bombs that the alien drops over many ticks.
std::vector<float> BombSteps(int32_t wave, int32_t alienX, int32_t alienY, int32_t playerX) {
  PlayWorld w(wave);
  w.g.player.x = playerX;
  w.g.gameOver = 1;  // stays on its row (also level with the cannon)
  std::vector<float> steps;
  for (int32_t t = 0; t < 10000; ++t) {
    w.Formation({PlayWorld::At(alienX - 1, alienY)});
    alien::UpdateAll(w.g);
  }
  w.g.bombList.ForEach([&](bomb& b) {
    EXPECT_EQ(b.x, static_cast<float>(alienX));
    EXPECT_EQ(b.y, alienY + 8);
    steps.push_back(b.dx);
  });
  return steps;
}

TEST(Formation, BombsAreAimedFromWave11WithinOnePixelATick) {
  struct Case {
    const char* what;
    int32_t wave, x, y, playerX;
    float dx;  // of every aimed bomb
  };
  const Case cases[] = {
      {"half a pixel: 100 across, 200 ticks down", 201, 400, 320, 500, 0.5f},
      {"to the left", 201, 700, 320, 500, -1.0f},
      {"far to the right is limited to +1", 201, 100, 320, 900, 1.0f},
      {"far to the left is limited to -1", 201, 900, 320, 100, -1.0f},
      {"halved height truncates: 100 across, (327 - 720) / 2 = -196", 201, 400, 327, 500,
       100.0f / 196.0f},
      {"level with the cannon falls straight", 201, 300, 720, 500, 0.0f},
      {"level and right above it falls straight", 201, 500, 720, 500, 0.0f},
  };
  for (const Case& c : cases) {
    const std::vector<float> steps = BombSteps(c.wave, c.x, c.y, c.playerX);
    ASSERT_FALSE(steps.empty()) << c.what;
    for (float dx : steps) {
      EXPECT_FALSE(std::isnan(dx)) << c.what;
      EXPECT_FLOAT_EQ(dx, c.dx) << c.what;
    }
  }
  // Before wave 11 never aimed; at wave 101 about half of them.
  for (float dx : BombSteps(10, 100, 320, 900)) EXPECT_EQ(dx, 0.0f);
  const std::vector<float> mixed = BombSteps(101, 100, 320, 900);
  int aimed = 0;
  for (float dx : mixed) aimed += dx != 0.0f ? 1 : 0;
  const double n = static_cast<double>(mixed.size());
  EXPECT_NEAR(aimed, n * 100 / 200, 4 * std::sqrt(n * 0.25));
}

TEST(Formation, AShotKillsOneAlienScoringWaveTimesLivesAndTheOtherShotFliesOn) {
  struct Case {
    int32_t wave, lives, points;
  };
  for (const Case& c : {Case{1, 3, 3}, Case{7, 2, 14}, Case{12, 0, 0}}) {
    PlayWorld w(c.wave);
    ASSERT_TRUE(w.pictures);
    w.g.player.lives = c.lives;
    w.g.player.score = 100;
    w.Formation({PlayWorld::At(499, 300), PlayWorld::At(700, 300), PlayWorld::At(800, 300)});
    w.g.alienDir = 1;
    w.Shot(500, 306);
    const bullet& second = w.Shot(502, 296);
    alien::UpdateAll(w.g);
    EXPECT_EQ(w.g.aliens, 2);
    EXPECT_EQ(w.g.alienList.size(), 2u);
    ASSERT_EQ(w.g.shotList.size(), 1u);
    EXPECT_EQ(w.g.shotList.First(), &second);
    EXPECT_EQ(w.g.shotCount, 1);
    EXPECT_EQ(w.g.player.score, 100 + c.points);
    ASSERT_EQ(w.g.explosionList.size(), 1u);
    const explosion& e = *w.g.explosionList.First();
    EXPECT_EQ(e.x, 500);
    EXPECT_EQ(e.y, 300);
    EXPECT_EQ(e.dx, 1);
    EXPECT_EQ(e.big, 0);
  }
}

TEST(Formation, ShotsHitOnlyWhereThePicturesOverlapWithinTheCheapDistance) {
  struct Case {
    int32_t dx, dy;  // of the shot from the alien's centre
    bool hit;
  };
  // On the pictures' solid bodies: the alien's is 30 px across, the shot's 6 by 14 with
  // rounded ends; (17, 20) passes the distance test but the corners miss.
  const Case cases[] = {{0, 0, true},    {17, 0, true},  {18, 0, false}, {-17, 0, true},
                        {-18, 0, false}, {0, 21, true},  {0, 22, false}, {21, 0, false},
                        {0, -25, false}, {17, 20, false}};
  for (const Case& c : cases) {
    PlayWorld w;
    ASSERT_TRUE(w.pictures);
    w.Formation({PlayWorld::At(499, 300), PlayWorld::At(900, 100)});
    w.Shot(500 + c.dx, 300 + c.dy);
    alien::UpdateAll(w.g);
    EXPECT_EQ(w.g.aliens == 1, c.hit) << c.dx << ", " << c.dy;
  }
}

// Wave `wave` down to one alien with a shot on it; the wave started `elapsed` ms ago.
struct LastAlien : PlayWorld {
  explicit LastAlien(int32_t wave, int32_t elapsed = 40000) : PlayWorld(wave) {
    clock.Set(100000);
    g.waveStartTime = 100000 - elapsed;
    Formation({At(499, 300)});
    Shot(500, 300);
  }
};

TEST(Formation, ClearingAWaveGivesATimeBonusUnder30SecondsWithItsMessages) {
  struct Case {
    int32_t elapsed;
    int32_t bonus;
    Texts messages;
  };
  const Case cases[] = {
      {0, 10000, {"BONUS", "10000"}},
      {2, 9999, {"BONUS", "9999"}},
      {29999, 0, {"BONUS", "0"}},
      {30000, 0, {}},
      {50000, 0, {}},
  };
  for (const Case& c : cases) {
    LastAlien w(3, c.elapsed);
    w.g.player.score = 1000;
    w.g.waveBonus = 77;
    alien::UpdateAll(w.g);
    EXPECT_EQ(w.g.waveBonus, c.bonus) << c.elapsed;
    EXPECT_EQ(w.g.player.score, 1000 + 3 * 3 + c.bonus) << c.elapsed;
    EXPECT_EQ(w.Messages(), c.messages) << c.elapsed;
    EXPECT_EQ(w.g.wave, 4);
    EXPECT_EQ(w.g.aliens, 48);
    EXPECT_EQ(w.g.alienList.size(), 48u);
    EXPECT_EQ(w.g.waveStartTime, 100000);
    w.g.hudList.ForEach([](hudMessage& m) { EXPECT_EQ(m.duration, 2000); });
  }
}

TEST(Formation, TheTimeBonusAnnouncesTheCapsuleJustReleased) {
  struct Case {
    int32_t attempts;  // left at the kill
    Texts extra;
  };
  const Case cases[] = {
      {0, {}},
      {1, {"COLLECT 10000", "ACCURACY BONUS"}},
      {2, {"COLLECT POWER-UP", "FOR NEXT WAVE"}},
      {3, {"COLLECT POWER-UP", "FOR NEXT WAVE"}},
      {4, {}},
  };
  for (const Case& c : cases) {
    LastAlien w(45, 1000);
    w.g.bonusAttempt = c.attempts;
    alien::UpdateAll(w.g);
    Texts expected{"BONUS", std::to_string(29000 / 3)};
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(w.Messages(), expected) << c.attempts;
    std::vector<int32_t> ys;
    w.g.hudList.ForEach([&](hudMessage& m) {
      ys.push_back(m.y);
      EXPECT_EQ(m.x, 512);
    });
    const std::vector<int32_t> rows{374, 394, 444, 464};
    EXPECT_EQ(ys, std::vector<int32_t>(rows.begin(), rows.begin() + ys.size()));
    EXPECT_EQ(w.g.powerUp != nullptr, c.attempts > 0);  // no speed bonus needed for it
  }
}

TEST(Formation, EveryTwentiethWaveBringsALifeUpToTen) {
  struct Case {
    int32_t wave, lives, after;
  };
  const Case cases[] = {{19, 3, 4}, {19, 9, 10},  {19, 10, 10}, {39, 1, 2},
                        {20, 3, 3}, {59, 10, 10}, {79, 0, 0}};
  // The last case: a shot still in flight after the game was lost clears the wave; the lost
  // game stays lost.
  for (const Case& c : cases) {
    LastAlien w(c.wave);
    w.g.player.lives = c.lives;
    alien::UpdateAll(w.g);
    EXPECT_EQ(w.g.wave, c.wave + 1);
    EXPECT_EQ(w.g.player.lives, c.after) << "wave " << c.wave << " with " << c.lives;
  }
}

TEST(Formation, ReachingTheCannonsLineCostsOneLifeAndEndsTheGameAtTheEndOfTheTick) {
  PlayWorld w;
  w.g.player.x = 200;
  // Two aliens reach the line together; the one above still comes down its step.
  w.Formation({PlayWorld::At(1008, 712), PlayWorld::At(944, 712), PlayWorld::At(944, 648)});
  ModeLogic(w.g);
  std::vector<int32_t> ys;
  w.g.alienList.ForEach([&](alien& a) { ys.push_back(a.y); });
  EXPECT_EQ(ys, (std::vector<int32_t>{720, 720, 656}));
  int big = 0;
  w.g.explosionList.ForEach([&](explosion& e) { big += e.big; });
  EXPECT_EQ(big, 1);             // one Kill however many invaded
  EXPECT_EQ(w.g.player.x, 512);  // the loss of a life with 2 left ...
  EXPECT_EQ(w.g.player.respawn, 75);
  EXPECT_EQ(w.g.gameMode, GameOver);  // ... and yet the game is over
  EXPECT_EQ(w.g.gameOver, 750);
  EXPECT_EQ(w.g.player.lives, 0);
}

}  // namespace
