// Names the drawing path the next display opens on ("opengl", "software", "cpu"; "" for the
// one the display picks by itself), above whatever SDL_RENDER_DRIVER the environment holds:
// a test of one path draws on that path on every machine, whichever path is its default.
#pragma once
#include <SDL.h>

inline void NameDrawingPath(const char* name) {
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, name, SDL_HINT_OVERRIDE);
}
