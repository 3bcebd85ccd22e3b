// Timed messages on the scripted millisecond clock: when they go, and how they fade.
#include "presentation/hud_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/frame_loop.h"
#include "shell/modes.h"
#include "support/test_world.h"

namespace {

// Copies the texts in the order ForEach visits them, so comparing the result checks both which
// messages are left and their order.
std::vector<std::string> Texts(Game& g) {
  std::vector<std::string> out;
  g.hudList.ForEach([&](hudMessage& m) { out.push_back(m.text); });
  return out;
}

TEST(HudMessage, CreateAppendsInOrderWithTheClockAndTheLifetimeInMs) {
  TestWorld w;
  EXPECT_FALSE(w.g.hudList.exists());
  hudMessage::UpdateAll(w.g);  // no list yet: nothing to do
  w.clock.Set(1234);
  hudMessage::Create(w.g, 512, 300, "WAVE BONUS", 2);
  hudMessage::Create(w.g, 100, 200, "10000", 0);
  // An ASSERT, because First() is dereferenced below and needs a message in the list.
  ASSERT_EQ(Texts(w.g), (std::vector<std::string>{"WAVE BONUS", "10000"}));
  const hudMessage& m = *w.g.hudList.First();
  EXPECT_EQ(m.x, 512);
  EXPECT_EQ(m.y, 300);
  EXPECT_EQ(m.startTime, 1234);
  EXPECT_EQ(m.duration, 2000);
}

TEST(HudMessage, GoesAtTheFirstTickPastItsLifetimeAlsoWhilePaused) {
  struct Case {
    const char* what;
    int32_t seconds;
    // A message is still kept when its age equals its lifetime: created at 5000 with 2 seconds, it
    // survives the tick at 7000 and goes at 7001.
    int32_t lastKept;  // ms after creation
  };
  const Case cases[] = {{"two seconds", 2, 2000}, {"zero seconds", 0, 0}};
  for (const Case& c : cases) {
    for (int32_t pause : {0, 1}) {
      TestWorld w;
      w.g.gameMode = pause ? Playing : -1;  // paused is only ever Playing
      w.g.gamePause = pause;
      w.clock.Set(5000);
      hudMessage::Create(w.g, 512, 384, "HELLO", c.seconds);
      w.clock.Set(5000 + c.lastKept);
      RunTick(w.g);
      EXPECT_EQ(w.g.hudList.size(), 1u) << c.what << " pause " << pause;
      w.clock.Advance(1);
      RunTick(w.g);
      EXPECT_EQ(w.g.hudList.size(), 0u) << c.what << " pause " << pause;
      // Losing its last message leaves the list empty but existing, unlike the state before the
      // first Create.
      EXPECT_TRUE(w.g.hudList.exists());
    }
  }
}

TEST(HudMessage, EachExpiresOnItsOwnClockWithoutDisturbingTheOthers) {
  TestWorld w;
  w.clock.Set(0);
  hudMessage::Create(w.g, 0, 0, "A", 2);
  w.clock.Set(500);
  hudMessage::Create(w.g, 0, 0, "B", 1);
  hudMessage::Create(w.g, 0, 0, "C", 3);
  // Ages are now A 1501 of 2000 ms, B 1001 of 1000 and C 1001 of 3000. B sits in the middle, so
  // its removal must keep both neighbours linked.
  w.clock.Set(1501);  // B is past its second, A and C are not
  hudMessage::UpdateAll(w.g);
  EXPECT_EQ(Texts(w.g), (std::vector<std::string>{"A", "C"}));
  // A is 1 ms past its 2000, while C has reached only 1501 of 3000.
  w.clock.Set(2001);
  hudMessage::UpdateAll(w.g);
  EXPECT_EQ(Texts(w.g), (std::vector<std::string>{"C"}));
}

}  // namespace
