/*
 * Decodes the PNG bytes built in between two linked symbols and gives the picture to SDL as the
 * window's icon. If decoding yields no pixels, the window keeps the icon it had.
 */
#include "platform/display/window_icon.h"

#include <cstddef>
#include <cstdint>

#include "platform/display/sdl_internals.h"

extern "C" {
extern const uint8_t krellix_window_icon[];
extern const uint8_t krellix_window_icon_end[];
}

namespace platform {

std::unique_ptr<Picture> WindowIconPicture() {
  return DecodePng(
      {krellix_window_icon, static_cast<size_t>(krellix_window_icon_end - krellix_window_icon)});
}

void SetWindowIcon(SDL_Window* window) {
  const std::unique_ptr<Picture> icon = WindowIconPicture();
  if (!icon || icon->pixels.empty()) return;
  // The pixels are 0xAARRGGBB words, which is SDL's ARGB8888.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels.data(), icon->width, icon->height, 32,
                                         icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  // The surface only borrows the picture's pixels, so it goes first, while `icon` still owns them.
  SDL_FreeSurface(surface);
}

}  // namespace platform
