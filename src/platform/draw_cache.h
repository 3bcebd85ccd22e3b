// The textures of one image, one per frame, made by the draw service on first draw. They
// belong to the renderer that made them: when that renderer is gone (the display closed, or
// a new one opened) the cache knows, and neither frees them twice nor draws with them.
#pragma once
#include <memory>
#include <vector>

struct SDL_Texture;

namespace platform {

struct DrawCache {
  DrawCache() = default;
  DrawCache(const DrawCache&) = delete;
  DrawCache& operator=(const DrawCache&) = delete;
  ~DrawCache();  // frees the textures while their renderer lives (draw.cpp)

  std::weak_ptr<const void> renderer;  // the life token of the renderer that made them
  std::vector<SDL_Texture*> textures;  // by frame; null until first drawn
};

}  // namespace platform
