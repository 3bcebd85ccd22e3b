// Drawing on the canvas with SDL's renderer: one texture per image, its frames in cells ringed
// by their own edge pixels (so filtering never reaches into a neighbouring frame), the blend modes,
// tint, alpha and scale, the built-in font, and reading the canvas back.
#include "platform/display/draw.h"

#include <png.h>

#include <algorithm>
#include <vector>

#include "platform/display/cpu_canvas.h"
#include "platform/display/draw_cache.h"
#include "platform/display/sdl_internals.h"
#include "platform/display/text_font.h"
#include "platform/system/worker.h"

namespace platform {
namespace {

constexpr int32_t kGutter = 1;  // the ring of repeated edge pixels around each cell
constexpr int32_t kMaxTextureSide = 4096;

struct Atlas {
  SDL_Texture* texture;
  int32_t columns;
};

// Every frame of the image in one texture, each in a cell ringed by a copy of its edge pixels.
Atlas MakeImageTexture(SDL_Renderer* renderer, const Image& image) {
  const int32_t cellW = image.width + 2 * kGutter;
  const int32_t cellH = image.height + 2 * kGutter;
  const int32_t frames = image.frameCount();
  const int32_t columns = std::clamp(kMaxTextureSide / std::max(cellW, 1), 1, std::max(frames, 1));
  const int32_t rows = (frames + columns - 1) / columns;
  const int32_t texW = columns * cellW;
  const int32_t texH = rows * cellH;
  std::vector<uint32_t> pixels(static_cast<size_t>(texW) * static_cast<size_t>(texH), 0u);
  for (int32_t f = 0; f < frames; ++f) {
    const std::vector<uint32_t>& src = image.frames[static_cast<size_t>(f)].pixels;
    const int32_t x0 = (f % columns) * cellW;
    const int32_t y0 = (f / columns) * cellH;
    for (int32_t y = 0; y < cellH; ++y) {
      const int32_t sy = std::clamp(y - kGutter, 0, image.height - 1);
      for (int32_t x = 0; x < cellW; ++x) {
        const int32_t sx = std::clamp(x - kGutter, 0, image.width - 1);
        pixels[static_cast<size_t>(y0 + y) * static_cast<size_t>(texW) +
               static_cast<size_t>(x0 + x)] =
            src[static_cast<size_t>(sy) * static_cast<size_t>(image.width) +
                static_cast<size_t>(sx)];
      }
    }
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, texW, texH);
  if (texture == nullptr) return {nullptr, columns};
  SDL_UpdateTexture(texture, nullptr, pixels.data(), texW * static_cast<int>(sizeof(uint32_t)));
  SDL_SetTextureScaleMode(texture, image.filtered() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return {texture, columns};
}

// Where frame `frame` lies in its image's texture.
SDL_Rect FrameRect(const Image& image, int32_t columns, int32_t frame) {
  const int32_t cellW = image.width + 2 * kGutter;
  const int32_t cellH = image.height + 2 * kGutter;
  return {(frame % columns) * cellW + kGutter, (frame / columns) * cellH + kGutter, image.width,
          image.height};
}

// The image's texture on the display's renderer, made on first use. An image without a cache
// (one put together by hand) gets a texture for this one draw; `transient` says so.
Atlas ImageTexture(DisplayInternals& in, const Image& image, bool& transient) {
  DrawCache* cache = image.cache.get();
  transient = cache == nullptr;
  if (transient) return MakeImageTexture(in.renderer, image);
  if (cache->renderer.lock() != in.life) {
    // Made on a renderer that is gone (SDL freed it with it) or on another one.
    if (!cache->renderer.expired() && cache->texture != nullptr) SDL_DestroyTexture(cache->texture);
    cache->texture = nullptr;
    cache->renderer = in.life;
  }
  if (cache->texture == nullptr) {
    const Atlas made = MakeImageTexture(in.renderer, image);
    cache->texture = made.texture;
    cache->columns = made.columns;
  }
  return {cache->texture, cache->columns};
}

// The image's frames for the CPU compositor, made on first use.
void DrawOnCpu(CpuCanvas& cpu, const Image& image, float x, float y, int32_t frame,
               const DrawState& state) {
  if (image.cache == nullptr) {
    cpu.DrawFrame(*MakeCpuFrames(image), image, frame, x, y, state);
    return;
  }
  if (!image.cache->cpu) image.cache->cpu = MakeCpuFrames(image);
  cpu.DrawFrame(*image.cache->cpu, image, frame, x, y, state);
}

void DrawFrame(DisplayInternals& in, const Image& image, float x, float y, int32_t frame,
               const DrawState& state) {
  if (!in.FrameDrawn()) return;
  if (in.cpu) {
    DrawOnCpu(*in.cpu, image, x, y, frame, state);
    return;
  }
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
  const Atlas atlas = ImageTexture(in, image, transient);
  SDL_Texture* texture = atlas.texture;
  if (texture == nullptr) return;
  const SDL_Rect src = FrameRect(image, atlas.columns, frame);
  SDL_SetTextureBlendMode(texture,
                          state.blend == kSolidBlend ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(texture, state.r, state.g, state.b);
  SDL_SetTextureAlphaMod(texture, state.alpha);
  if (flip == SDL_FLIP_NONE)
    SDL_RenderCopyF(in.renderer, texture, &src, &dst);
  else
    SDL_RenderCopyExF(in.renderer, texture, &src, &dst, 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  if (transient) SDL_DestroyTexture(texture);
}

}  // namespace

DrawCache::DrawCache() = default;
DrawCache::~DrawCache() {
  if (!renderer.expired() && texture != nullptr) SDL_DestroyTexture(texture);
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

void Draw::PrepareImage(const Image& image) {
  Cooperate();  // a long preparation lets the page go on between its pictures (the browser)
  DisplayInternals* in = display_.internals();
  if (in == nullptr || image.cache == nullptr) return;
  if (in->cpu) {
    if (!image.cache->cpu) image.cache->cpu = MakeCpuFrames(image);
    return;
  }
  if (in->renderer == nullptr) return;
  bool transient = false;
  ImageTexture(*in, image, transient);
}

void Draw::DrawImage(const Image& image, float x, float y, int32_t frame) {
  ++imagesDrawn_;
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
  if (!display_.IsOpen() || !display_.internals()->FrameDrawn()) return;
  if (display_.internals()->cpu) {
    display_.internals()->cpu->Clear();
    return;
  }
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
  if (in.cpu) return in.cpu->Read();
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
