// The table of the ten best scores: its defaults, where a finished game's score goes in, the
// typing of the new row's name, and what a save keeps of a table another copy saved meanwhile.
#include "shell/high_scores.h"

#include <algorithm>
#include <string>
#include <vector>

#include "devices/keys.h"
#include "presentation/font.h"
#include "shell/game.h"

namespace {
constexpr int32_t kRows = 10;
constexpr int32_t kNameWidth = 256;  // what fits beside the scores on the table screen

bool InNameSet(int32_t c) {
  return c > 0 && c < 128 && kGlyphOrder.find(static_cast<char>(c)) != std::string_view::npos;
}

// The score test and the insertion: the row `score` takes, just below every row with an equal
// or higher score, the rows below moved down and the last one lost; -1 when it does not enter.
// The new row has an empty name and no entry.
int32_t InsertRow(std::array<int32_t, kRows>& scores, std::array<std::string, kRows>& names,
                  std::array<int32_t, kRows>& entries, int32_t score) {
  if (score <= scores[kRows - 1]) return -1;
  int32_t pos = 0;
  while (pos < kRows - 1 && score <= scores[pos]) pos += 1;
  for (int32_t i = kRows - 1; i > pos; --i) {
    scores[i] = scores[i - 1];
    names[i] = std::move(names[i - 1]);
    entries[i] = entries[i - 1];
  }
  scores[pos] = score;
  names[pos].clear();
  entries[pos] = 0;
  return pos;
}
}  // namespace

void DefaultHighScores(Game& g) {
  for (int32_t i = 0; i < kRows; ++i) {
    g.hiScores[i] = 1000000 - 100000 * i;
    g.hiNames[i] = "ZELMARK";
  }
}

bool EnterHighScore(Game& g, int32_t score) {
  const int32_t pos = InsertRow(g.hiScores, g.hiNames, g.hiEntry, score);
  if (pos < 0) return false;
  g.hiEntries += 1;
  g.hiEntry[pos] = g.hiEntries;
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

HighScoreRows CurrentHighScores(const Game& g) { return {g.hiScores, g.hiNames, g.hiEntry}; }

HighScoreRows MergeHighScores(const Game& g, HighScoreRows now) {
  now.entries.fill(0);
  // This run's rows, first made first.
  std::vector<int32_t> mine;
  for (int32_t i = 0; i < kRows; ++i)
    if (g.hiEntry[i] > 0) mine.push_back(i);
  std::sort(mine.begin(), mine.end(),
            [&](int32_t a, int32_t b) { return g.hiEntry[a] < g.hiEntry[b]; });
  // Where the last save put an entry, if the file still holds that row: of equal rows the
  // first, which is the one saved first (a later one goes in below it).
  const auto stillThere = [&](int32_t entry) -> int32_t {
    if (!g.hiFile) return -1;
    const HighScoreRows& last = *g.hiFile;
    const auto saved = std::find(last.entries.begin(), last.entries.end(), entry);
    if (saved == last.entries.end()) return -1;
    const auto j = static_cast<size_t>(saved - last.entries.begin());
    for (int32_t t = 0; t < kRows; ++t)
      if (now.entries[t] == 0 && now.scores[t] == last.scores[j] && now.names[t] == last.names[j])
        return t;
    return -1;
  };
  std::vector<int32_t> toInsert;
  for (const int32_t i : mine) {
    const int32_t t = stillThere(g.hiEntry[i]);
    if (t < 0) {
      toInsert.push_back(i);
      continue;
    }
    now.entries[t] = g.hiEntry[i];
    now.names[t] = g.hiNames[i];
  }
  for (const int32_t i : toInsert) {
    const int32_t row = InsertRow(now.scores, now.names, now.entries, g.hiScores[i]);
    if (row < 0) continue;
    now.names[row] = g.hiNames[i];
    now.entries[row] = g.hiEntry[i];
  }
  return now;
}

void TakeHighScores(Game& g, const HighScoreRows& rows) {
  const int32_t typing = g.hiPos >= 0 && g.hiPos < kRows ? g.hiEntry[g.hiPos] : 0;
  g.hiScores = rows.scores;
  g.hiNames = rows.names;
  g.hiEntry = rows.entries;
  if (typing == 0) return;
  // The row being typed may have moved, or left a table of ten better rows.
  const auto at = std::find(g.hiEntry.begin(), g.hiEntry.end(), typing);
  g.hiPos = at == g.hiEntry.end() ? -1 : static_cast<int32_t>(at - g.hiEntry.begin());
}
