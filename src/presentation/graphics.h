// The 17 pictures of the game and their loading at start-up, with the intro around it.
#pragma once
#include <memory>

#include "platform/display/image.h"

struct Game;

struct Images {
  std::unique_ptr<platform::Image> imgLogoLge, imgPlayer, imgLife, imgAlien, imgBomb, imgShot,
      imgDigits, imgFont, imgStars, imgExplosion, imgTitle, imgLogo, imgPresents, imgLoadTitle,
      imgSpace, imgBonus, imgBonusMasks;
};

// Loads every picture and plays the intro around the loading. A missing picture stops the
// program with "One or more graphics files missing!". `mode` is kept but unused: the game only
// ever loads once, with the intro (mode 0).
void LoadGraphics(Game& g, int32_t mode);
// The loading steps alone, without intro or fatal error: true when all 17 loaded. Tests.
bool LoadAllImages(Game& g);
// Frame `frame` of a picture with its handle on (x, y), in the current drawing state; nothing
// while the picture is not loaded, so a screen drawn before the loading stays harmless.
void DrawImage(Game& g, const std::unique_ptr<platform::Image>& image, float x, float y,
               int32_t frame);
