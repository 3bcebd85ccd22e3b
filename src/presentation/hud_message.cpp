// Timed messages age on the millisecond clock, so they expire at the same pace whatever the
// frame rate and also while the game is paused.
#include "presentation/hud_message.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/system/clock.h"
#include "presentation/font.h"
#include "shell/game.h"

namespace {
constexpr int32_t kFadeMs = 500;
}  // namespace

void hudMessage::Create(Game& g, int32_t x, int32_t y, std::string text, int32_t seconds) {
  hudMessage m;
  m.x = x;
  m.y = y;
  m.text = std::move(text);
  m.startTime = g.MilliSecs();
  // A lifetime too long for 32 bits is as good as for ever.
  const int64_t ms = static_cast<int64_t>(seconds) * 1000;
  m.duration = static_cast<int32_t>(
      std::min<int64_t>(std::max<int64_t>(ms, std::numeric_limits<int32_t>::min()),
                        std::numeric_limits<int32_t>::max()));
  g.hudList.Add(std::move(m));
}

void hudMessage::UpdateAll(Game& g) {
  if (!g.hudList.exists()) return;
  const int32_t now = g.MilliSecs();
  g.hudList.ForEach([&](hudMessage& m) {
    if (platform::MilliSecsSince(m.startTime, now) > m.duration) g.hudList.Remove(&m);
  });
}

void hudMessage::DrawAll(Game& g) {
  if (!g.hudList.exists()) return;
  platform::Draw& draw = g.pf.draw;
  draw.SetColor(255, 255, 255);
  const int32_t now = g.MilliSecs();
  g.hudList.ForEach([&](hudMessage& m) {
    const int64_t remaining = int64_t{m.duration} - platform::MilliSecsSince(m.startTime, now);
    if (remaining < kFadeMs) draw.SetAlpha(static_cast<float>(remaining) / kFadeMs);
    DrawFont(g, m.text, m.x, m.y, 1, 1);
    draw.SetAlpha(1.0f);
  });
}
