// STUB: replaced by the real drawing.
#include "platform/draw.h"
#include "platform/draw_cache.h"
namespace platform {
DrawCache::~DrawCache() = default;
Draw::Draw(Display& display) : display_(display) {}
Draw::~Draw() {}
void Draw::SetBlend(int32_t mode) { if (mode == 2 || mode == 3) blend_ = mode; }
void Draw::SetColor(int32_t r, int32_t g, int32_t b) { r_ = r < 0 ? 0 : r > 255 ? 255 : r; g_ = g < 0 ? 0 : g > 255 ? 255 : g; b_ = b < 0 ? 0 : b > 255 ? 255 : b; }
void Draw::SetAlpha(float a) { a = a < 0 ? 0 : a > 1 ? 1 : a; alpha8_ = static_cast<int32_t>(a * 255.0f); alpha_ = static_cast<float>(alpha8_) / 255.0f; }
void Draw::SetScale(float sx, float sy) { sx_ = sx; sy_ = sy; }
void Draw::DrawImage(const Image&, float, float, int32_t) {}
void Draw::Cls() {}
void Draw::DrawText(std::string_view, float, float) {}
int32_t Draw::TextWidth(std::string_view text) { int32_t w = 0; for (unsigned char c : text) if (c >= 32 && c <= 127) w += 8; return w; }
std::vector<uint32_t> Draw::ReadCanvas() { return {}; }
bool Draw::SaveCanvasPng(const char*) { return false; }
}  // namespace platform
