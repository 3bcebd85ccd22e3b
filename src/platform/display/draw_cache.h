// The texture of one image, made by the draw service on first draw: every frame in a cell of
// its own, ringed by a copy of its edge pixels, so that filtering at a frame's edge repeats the
// edge instead of reaching into a neighbouring frame, and the frames of one image share one
// texture (far fewer texture changes while drawing). The texture belongs to the renderer that
// made it: when that renderer is gone (the display closed, or a new one opened) the cache
// knows, and neither frees it twice nor draws with it.
#pragma once
#include <cstdint>
#include <memory>

struct SDL_Texture;

namespace platform {

struct CpuFrames;  // the frames as the CPU compositor draws them (cpu_canvas.h)

struct DrawCache {
  DrawCache();
  DrawCache(const DrawCache&) = delete;
  DrawCache& operator=(const DrawCache&) = delete;
  ~DrawCache();  // frees the texture while its renderer lives (draw.cpp)

  std::weak_ptr<const void> renderer;  // the life token of the renderer that made it
  SDL_Texture* texture = nullptr;      // null until first drawn
  int32_t columns = 1;                 // cells per row of the texture
  std::unique_ptr<CpuFrames> cpu;      // null until first drawn on the CPU
};

}  // namespace platform
