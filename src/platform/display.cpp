// STUB: replaced by the real display.
#include "platform/display.h"
#include "platform/clock.h"
namespace platform {
Display::Display(Clock& clock) : clock_(clock) {}
Display::~Display() {}
// Without a test list the count is 1, for the built-in mode in GetGraphicsMode.
int32_t Display::CountGraphicsModes() { return useTestModes_ ? static_cast<int32_t>(testModes_.size()) : 1; }
bool Display::GetGraphicsMode(int32_t index, int32_t& w, int32_t& h, int32_t& d, int32_t& hz) {
  DisplayMode m{1024, 768, 32, 60};
  // Only a test list bounds the index; a refused index leaves the outputs unwritten.
  if (useTestModes_) { if (index < 0 || index >= (int32_t)testModes_.size()) return false; m = testModes_[index]; }
  w = m.width; h = m.height; d = m.depth; hz = m.hertz; return true;
}
// An hz of 0 matches any rate: against the built-in mode, 1024, 768, 32 succeeds with 0 or 60 but
// not 75.
bool Display::GraphicsModeExists(int32_t w, int32_t h, int32_t d, int32_t hz) {
  for (int32_t i = 0; i < CountGraphicsModes(); ++i) { int32_t a, b, c, e; GetGraphicsMode(i, a, b, c, e); if (a == w && b == h && c == d && (hz == 0 || e == hz)) return true; }
  return false;
}
// An empty list still replaces the built-in mode, so no mode exists then.
void Display::SetModeListForTest(std::vector<DisplayMode> modes) { testModes_ = std::move(modes); useTestModes_ = true; }
// Succeeds for any arguments, yet IsOpen stays false afterwards.
bool Display::Graphics(int32_t, int32_t, int32_t, int32_t, int32_t) { return true; }
bool Display::IsOpen() const { return false; }
void Display::HideMouse() {}
void Display::Flip(int32_t) {}
void Display::CloseWindow() {}
}  // namespace platform
