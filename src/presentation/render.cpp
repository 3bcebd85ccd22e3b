// One whole frame: the background and the stars on every screen, then the title screen or the
// playfield with its score bar. Later draws lie on top.
#include "presentation/render.h"

#include <string>

#include "platform/display/canvas.h"
#include "presentation/font.h"
#include "presentation/graphics.h"
#include "presentation/hud_message.h"
#include "presentation/star.h"
#include "shell/game.h"
#include "shell/modes.h"

namespace {

struct Tint {
  int32_t r, g, b;
};
constexpr Tint kWhite{255, 255, 255};
constexpr Tint kCyan{0, 255, 255};     // credits
constexpr Tint kYellow{255, 255, 0};   // the table, "GAME OVER"
constexpr Tint kOlive{200, 200, 0};    // the last score
constexpr Tint kMagenta{255, 0, 255};  // instructions
constexpr Tint kGold{255, 230, 0};     // the score digits
constexpr Tint kGreen{0, 255, 0};      // "SKILL SHOT"

void SetTint(Game& g, Tint t) { g.pf.draw.SetColor(t.r, t.g, t.b); }

void Text(Game& g, std::string_view text, int32_t x, int32_t y) { DrawFont(g, text, x, y, 0, 0); }
void Centred(Game& g, std::string_view text, int32_t x, int32_t y) {
  DrawFont(g, text, x, y, 1, 0);
}
void CentredOnPoint(Game& g, std::string_view text) {
  DrawFont(g, text, platform::kCanvasWidth / 2, platform::kCanvasHeight / 2, 1, 1);
}

void DrawTitleScreen(Game& g) {
  Images& im = g.images;
  DrawImage(g, im.imgTitle, 512.0f, 64.0f, 0);
  if (im.imgLogo) {
    // Its lower right corner 16 pixels in from the screen's.
    const int32_t x = platform::kCanvasWidth - platform::ImageWidth(*im.imgLogo) - 16;
    const int32_t y = platform::kCanvasHeight - platform::ImageHeight(*im.imgLogo) - 16;
    DrawImage(g, im.imgLogo, static_cast<float>(x), static_cast<float>(y), 0);
  }
  SetTint(g, kCyan);
  Text(g, "CODING & GRAPHICS BY VOSSMER", 16, 688);
  Text(g, "MUSIC BY LENTARO", 16, 728);
  ShowHSTable(g);
  if (g.gameMode == NameEntry) {
    SetTint(g, kWhite);
    Centred(g, "WELL DONE - YOU HAVE A HIGH SCORE", 512, 524);
    Centred(g, "PLEASE ENTER YOUR NAME IN THE TABLE", 512, 554);
  } else {
    SetTint(g, kOlive);
    Centred(g, "LAST SCORE - " + std::to_string(g.player.score), 512, 440);
    SetTint(g, kMagenta);
    if (g.joypadEnable != 0) {
      Centred(g, "USE JOYPAD TO MOVE AND FIRE - J DISABLES JOYPAD", 512, 524);
      Centred(g, "PRESS BUTTON 1 OR 2 TO FIRE AND START GAME", 512, 554);
    } else if (g.joypadCount != 0) {
      Centred(g, "USE Z & X OR CURSOR KEYS TO MOVE - J ENABLES JOYPAD", 512, 524);
      Centred(g, "PRESS SPACE TO FIRE AND START GAME", 512, 554);
    } else {
      Centred(g, "USE Z & X OR CURSOR KEYS TO MOVE", 512, 524);
      Centred(g, "PRESS SPACE TO FIRE AND START GAME", 512, 554);
    }
    Centred(g, "PRESS M TO TOGGLE MUSIC", 512, 584);
  }
  SetTint(g, kWhite);
}

bool SkillShotArmed(const Game& g) {
  return g.bonusAttempt > 1 || (g.bonusAttempt == 1 && g.shotCount > 0);
}

void DrawPlayfield(Game& g) {
  if (g.powerUp) g.powerUp->Draw(g);
  bomb::DrawAll(g);
  alien::DrawAll(g);
  bullet::DrawAll(g);
  explosion::DrawAll(g);
  hudMessage::DrawAll(g);
  if (g.player.lives > 0 && g.player.respawn == 0) g.player.Draw(g);

  // The score bar. Every routine above leaves the tint white; say so once more regardless.
  SetTint(g, kWhite);
  Centred(g, "SCORE", 128, 0);
  Centred(g, "HI-SCORE", 896, 0);
  if (g.player.power > 0) {
    Centred(g, "POWER-UP", 512, 0);
    DrawImage(g, g.images.imgBonus, 512.0f, 32.0f, g.player.power);
  }
  // Each is 256 x 32, so the labels above stand centred over them.
  SetTint(g, kGold);
  DrawDigits(g, std::to_string(g.player.score), 0, 16);
  DrawDigits(g, std::to_string(g.hiScores[0]), 768, 16);
  if (SkillShotArmed(g)) {
    SetTint(g, kGreen);
    Centred(g, "SKILL SHOT", 512, 64);
  }
  SetTint(g, kWhite);

  // One icon for each life beyond the one in play, leftwards from the right edge.
  for (int32_t i = 0; i < g.player.lives - 1; ++i)
    DrawImage(g, g.images.imgLife, static_cast<float>(992 - 32 * i), 752.0f, 0);
  Text(g, "WAVE " + std::to_string(g.wave), 0, 752);

  if (g.gameMode == GameOver) {
    SetTint(g, kYellow);
    CentredOnPoint(g, "GAME OVER");
    SetTint(g, kWhite);
  } else if (g.gamePause == 1) {
    CentredOnPoint(g, "PAUSED");
  }
}

}  // namespace

void ShowHSTable(Game& g) {
  // The right edge of the rank column.
  const int32_t base = GetFontWidth(g, "10") + 312;
  SetTint(g, kYellow);
  int32_t y = 160;
  for (size_t i = 0; i < g.hiScores.size(); ++i) {
    const std::string rank = std::to_string(i + 1);
    const std::string score = std::to_string(g.hiScores[i]);
    Text(g, rank, base - GetFontWidth(g, rank), y);
    Text(g, score, base + 128 - GetFontWidth(g, score), y);
    Text(g, g.hiNames[i], base + 144, y);
    y += 24;
  }
  SetTint(g, kWhite);
}

void ComposeFrame(Game& g) {
  platform::Draw& draw = g.pf.draw;
  // The background covers the whole screen, so it stands in for clearing.
  draw.SetBlend(platform::kSolidBlend);
  DrawImage(g, g.images.imgSpace, 0.0f, 0.0f, 0);
  draw.SetBlend(platform::kAlphaBlend);
  star::DrawAll(g);
  if (g.gameMode == Title || g.gameMode == NameEntry)
    DrawTitleScreen(g);
  else if (g.gameMode == Playing || g.gameMode == GameOver)
    DrawPlayfield(g);
}

void Render(Game& g) {
  ComposeFrame(g);
  g.pf.display.Flip(-1);
}
