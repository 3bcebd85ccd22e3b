// STUB: the presentation code replaces this file.
#include "presentation/font.h"
#include "presentation/intro.h"
#include "presentation/render.h"
#include "shell/game.h"
#include "platform/fatal.h"
bool LoadAllImages(Game&) { return true; }
void LoadGraphics(Game& g, int32_t) { g.pf.draw.SetBlend(3); }
void ShowFirstIntroScreen(Game&) {}
void RunIntro(Game&) {}
void MeasureFont(Game&) {}
// A character outside kGlyphOrder gets 37, which still lies within the 40 entries of fontWidth, so
// GetFontWidth can index with the result unchecked.
int32_t CharIndex(char ch) { auto p = kGlyphOrder.find(ch); return p == std::string_view::npos ? 37 : static_cast<int32_t>(p); }
// MeasureFont does nothing here, so in a fresh Game the widths are still zero and every text
// measures 0.
int32_t GetFontWidth(const Game& g, std::string_view text) { int32_t w = 0; for (char c : text) w += g.fontWidth[CharIndex(c)]; return w; }
void DrawFont(Game&, std::string_view, int32_t, int32_t, int32_t, int32_t) {}
void DrawDigits(Game&, std::string_view, int32_t, int32_t) {}
void Render(Game& g) { ComposeFrame(g); g.pf.display.Flip(-1); }
void ComposeFrame(Game&) {}
void ShowHSTable(Game&) {}
void hudMessage::Create(Game&, int32_t, int32_t, std::string, int32_t) {}
void hudMessage::UpdateAll(Game&) {}
void hudMessage::DrawAll(Game&) {}
// Marks the list as existing but adds no stars: exists() turns true while size() stays 0.
void star::CreateAll(Game& g) { g.starList.Create(); }
void star::UpdateAll(Game&) {}
void star::DrawAll(Game&) {}
