// The ten-row high-score table: defaults, the score test with insertion, the name entry, and
// the merge of this run's entries into a table another copy of the game saved meanwhile.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct Game;

// Ten rows as a file holds them, best first, each with the number of this run's entry that
// made it (0: a row the run found).
struct HighScoreRows {
  std::array<int32_t, 10> scores{};
  std::array<std::string, 10> names{};
  std::array<int32_t, 10> entries{};
  bool SameRows(const HighScoreRows& o) const { return scores == o.scores && names == o.names; }
};

void DefaultHighScores(Game& g);
// True when the score entered the table (hiPos is then its row, with an empty name).
bool EnterHighScore(Game& g, int32_t score);
// One tick of typing; true when Enter finished the entry.
bool NameEntryStep(Game& g);

// The table in memory, with its entries.
HighScoreRows CurrentHighScores(const Game& g);
// What a save writes over `now`, the file as another copy of the game left it: its rows, with
// this run's entries merged in. An entry the last save of this run put in the file, and that
// the file still holds (the same score and name), takes the name as typed since, where it
// stands; every other entry goes in as a new score would, first made first, below the rows of
// an equal score. Rows this run found are never added again: they are the file's to keep.
HighScoreRows MergeHighScores(const Game& g, HighScoreRows now);
// Makes `rows` the table in memory; a name being typed stays with its row.
void TakeHighScores(Game& g, const HighScoreRows& rows);
