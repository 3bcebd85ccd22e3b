// Drawing on the canvas with SDL's renderer: one texture per frame (so filtering never reaches
// into a neighbouring frame), the blend modes, tint, alpha and scale, the built-in font, and
// reading the canvas back.
#include "platform/draw.h"

#include <png.h>

#include <algorithm>

#include "platform/draw_cache.h"
#include "platform/sdl_internals.h"
#include "platform/text_font.h"

namespace platform {
namespace {

SDL_Texture* MakeFrameTexture(SDL_Renderer* renderer, const Image& image, int32_t frame) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (texture == nullptr) return nullptr;
  SDL_UpdateTexture(texture, nullptr, image.frames[frame].pixels.data(),
                    image.width * static_cast<int>(sizeof(uint32_t)));
  SDL_SetTextureScaleMode(texture, image.filtered() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return texture;
}

// The frame's texture on the display's renderer, made on first use. An image without a cache
// (one put together by hand) gets a texture for this one draw; `transient` says so.
SDL_Texture* FrameTexture(DisplayInternals& in, const Image& image, int32_t frame,
                          bool& transient) {
  DrawCache* cache = image.cache.get();
  transient = cache == nullptr;
  if (transient) return MakeFrameTexture(in.renderer, image, frame);
  if (cache->renderer.lock() != in.life) {
    // Made on a renderer that is gone (SDL freed them with it) or on another one.
    if (!cache->renderer.expired())
      for (SDL_Texture* t : cache->textures)
        if (t != nullptr) SDL_DestroyTexture(t);
    cache->textures.assign(image.frames.size(), nullptr);
    cache->renderer = in.life;
  }
  // A copy of an image shares its cache; never index past the frames it has room for.
  if (cache->textures.size() < image.frames.size()) cache->textures.resize(image.frames.size());
  SDL_Texture*& texture = cache->textures[frame];
  if (texture == nullptr) texture = MakeFrameTexture(in.renderer, image, frame);
  return texture;
}

// The drawing state a frame is drawn with.
struct DrawState {
  int32_t blend;
  uint8_t r, g, b, alpha;
  float sx, sy;
};

void DrawFrame(DisplayInternals& in, const Image& image, float x, float y, int32_t frame,
               const DrawState& state) {
  if (in.canvas == nullptr || frame < 0 || frame >= image.frameCount()) return;
  const float sx = state.sx, sy = state.sy;
  // Mixing with no alpha leaves the canvas as it was.
  if (state.blend == kAlphaBlend && state.alpha == 0) return;
  float w = static_cast<float>(image.width) * sx;
  float h = static_cast<float>(image.height) * sy;
  if (!(w != 0.0f && h != 0.0f)) return;
  // The scale works about the handle; a negative scale mirrors the frame about it.
  SDL_FRect dst{x - image.handleX * sx, y - image.handleY * sy, w, h};
  int flip = SDL_FLIP_NONE;
  if (w < 0) {
    dst.x += w;
    dst.w = -w;
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (h < 0) {
    dst.y += h;
    dst.h = -h;
    flip |= SDL_FLIP_VERTICAL;
  }

  bool transient = false;
  SDL_Texture* texture = FrameTexture(in, image, frame, transient);
  if (texture == nullptr) return;
  SDL_SetTextureBlendMode(texture,
                          state.blend == kSolidBlend ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(texture, state.r, state.g, state.b);
  SDL_SetTextureAlphaMod(texture, state.alpha);
  if (flip == SDL_FLIP_NONE)
    SDL_RenderCopyF(in.renderer, texture, nullptr, &dst);
  else
    SDL_RenderCopyExF(in.renderer, texture, nullptr, &dst, 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  if (transient) SDL_DestroyTexture(texture);
}

}  // namespace

DrawCache::~DrawCache() {
  if (renderer.expired()) return;
  for (SDL_Texture* t : textures)
    if (t != nullptr) SDL_DestroyTexture(t);
}

Draw::Draw(Display& display) : display_(display) {}
Draw::~Draw() = default;

void Draw::SetBlend(int32_t mode) {
  if (mode == kSolidBlend || mode == kAlphaBlend) blend_ = mode;
}

void Draw::SetColor(int32_t r, int32_t g, int32_t b) {
  r_ = std::clamp(r, 0, 255);
  g_ = std::clamp(g, 0, 255);
  b_ = std::clamp(b, 0, 255);
}

void Draw::SetAlpha(float a) {
  // !(a > 0) also catches NaN.
  a = !(a > 0.0f) ? 0.0f : a > 1.0f ? 1.0f : a;
  alpha8_ = static_cast<int32_t>(a * 255.0f);
  alpha_ = static_cast<float>(alpha8_) / 255.0f;
}

void Draw::SetScale(float sx, float sy) {
  sx_ = sx;
  sy_ = sy;
}

void Draw::DrawImage(const Image& image, float x, float y, int32_t frame) {
  const DrawState state{blend_,
                        static_cast<uint8_t>(r_),
                        static_cast<uint8_t>(g_),
                        static_cast<uint8_t>(b_),
                        static_cast<uint8_t>(alpha8_),
                        sx_,
                        sy_};
  DrawFrame(*display_.internals(), image, x, y, frame, state);
}

void Draw::Cls() {
  if (!display_.IsOpen()) return;
  SDL_Renderer* renderer = display_.internals()->renderer;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
}

void Draw::DrawText(std::string_view text, float x, float y) {
  if (!display_.IsOpen()) return;
  DisplayInternals& in = *display_.internals();
  if (!in.font) in.font = MakeTextFont();
  // Text keeps its size whatever the scale.
  const DrawState state{blend_,
                        static_cast<uint8_t>(r_),
                        static_cast<uint8_t>(g_),
                        static_cast<uint8_t>(b_),
                        static_cast<uint8_t>(alpha8_),
                        1.0f,
                        1.0f};
  for (unsigned char c : text) {
    if (c < kFirstGlyph || c >= kFirstGlyph + kGlyphCount) continue;
    DrawFrame(in, *in.font, x, y, c - kFirstGlyph, state);
    x += static_cast<float>(kGlyphWidth);
  }
}

int32_t Draw::TextWidth(std::string_view text) {
  return static_cast<int32_t>(std::count_if(text.begin(), text.end(),
                                            [](char c) {
                                              const int32_t code = static_cast<unsigned char>(c);
                                              return code >= kFirstGlyph &&
                                                     code < kFirstGlyph + kGlyphCount;
                                            })) *
         kGlyphWidth;
}

std::vector<uint32_t> Draw::ReadCanvas() {
  if (!display_.IsOpen()) return {};
  DisplayInternals& in = *display_.internals();
  std::vector<uint32_t> pixels(static_cast<size_t>(in.canvasWidth) * in.canvasHeight);
  if (SDL_RenderReadPixels(in.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                           in.canvasWidth * static_cast<int>(sizeof(uint32_t))) != 0)
    return {};
  // The canvas is shown opaque, whatever alpha the drawing left in it.
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  return pixels;
}

bool Draw::SaveCanvasPng(const char* path) {
  const std::vector<uint32_t> pixels = ReadCanvas();
  if (pixels.empty()) return false;
  const DisplayInternals& in = *display_.internals();
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint32_t p : pixels)
    rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                           static_cast<uint8_t>(p)});
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<uint32_t>(in.canvasWidth);
  png.height = static_cast<uint32_t>(in.canvasHeight);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, path, 0, rgb.data(), 0, nullptr) != 0;
}

}  // namespace platform
