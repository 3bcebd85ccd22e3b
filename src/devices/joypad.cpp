/*
 * Asks for each button's hits and drops the answers.
 */
#include "devices/joypad.h"

#include "shell/game.h"

void EmptyJoy(Game& g) {
  g.pf.input.JoyHit(0, 0);
  g.pf.input.JoyHit(1, 0);
}
