// The table of the ten best scores: its defaults, where a finished game's score goes in, and
// the typing of the new row's name.
#include "shell/high_scores.h"

#include <string>

#include "devices/keys.h"
#include "presentation/font.h"
#include "shell/game.h"

namespace {
constexpr int32_t kRows = 10;
constexpr int32_t kNameWidth = 256;  // what fits beside the scores on the table screen

bool InNameSet(int32_t c) {
  return c > 0 && c < 128 && kGlyphOrder.find(static_cast<char>(c)) != std::string_view::npos;
}
}  // namespace

void DefaultHighScores(Game& g) {
  for (int32_t i = 0; i < kRows; ++i) {
    g.hiScores[i] = 1000000 - 100000 * i;
    g.hiNames[i] = "ZELMARK";
  }
}

bool EnterHighScore(Game& g, int32_t score) {
  if (score <= g.hiScores[kRows - 1]) return false;
  // Just below every row with an equal or higher score.
  int32_t pos = 0;
  while (pos < kRows - 1 && score <= g.hiScores[pos]) pos += 1;
  for (int32_t i = kRows - 1; i > pos; --i) {
    g.hiScores[i] = g.hiScores[i - 1];
    g.hiNames[i] = g.hiNames[i - 1];
  }
  g.hiScores[pos] = score;
  g.hiNames[pos].clear();
  g.hiPos = pos;
  return true;
}

bool NameEntryStep(Game& g) {
  int32_t c = g.pf.input.GetChar();
  if (c == typed::Enter) return true;
  // Without a row being typed there is nothing to edit; the character is used up.
  if (g.hiPos < 0 || g.hiPos >= kRows) return false;
  std::string& name = g.hiNames[g.hiPos];
  if (c == typed::Backspace) {
    if (!name.empty()) name.pop_back();
    return false;
  }
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (!InNameSet(c)) return false;
  const std::string longer = name + static_cast<char>(c);
  if (GetFontWidth(g, longer) <= kNameWidth) name = longer;
  return false;
}
