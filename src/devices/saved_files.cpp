#include "devices/saved_files.h"

#include <optional>
#include <string>

#include "shell/game.h"
#include "shell/high_scores.h"

void ReadConfig(Game& g) {
  auto stream = g.pf.files.ReadFile("config");
  if (!stream) return;  // music on, joypad off
  g.musicOn = stream->ReadInt();
  g.joypadEnable = stream->ReadInt();
  // A saved joypad flag counts only with a joypad present, so joypadCount must be set before this
  // call.
  if (g.joypadEnable != 0 && g.joypadCount == 0) g.joypadEnable = 0;
  platform::CloseFile(std::move(stream));
}

// Stops at the first character that is no digit of the base: "-$1F" gives -31, "12a" gives 12, and
// a line without digits gives 0.
int32_t ScoreLineValue(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  uint32_t base = 10;
  if (i < line.size() && line[i] == '$') {
    base = 16;
    ++i;
  } else if (i < line.size() && line[i] == '%') {
    base = 2;
    ++i;
  }
  uint32_t value = 0;  // accumulated in 32 bits: larger values wrap around
  for (; i < line.size(); ++i) {
    const char c = line[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    value = value * base + digit;
  }
  // Negated while unsigned, where wrapping is defined, so "-2147483648" comes out exact.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

void ReadScores(Game& g) {
  g.hiEntry.fill(0);
  auto stream = g.pf.files.ReadFile("scores");
  if (!stream) {
    DefaultHighScores(g);
  } else {
    for (size_t i = 0; i < g.hiScores.size(); ++i) {
      g.hiScores[i] = ScoreLineValue(stream->ReadLine());
      g.hiNames[i] = stream->ReadLine();
    }
    platform::CloseFile(std::move(stream));
  }
  g.hiFile = CurrentHighScores(g);
}

namespace {

// The table "scores" holds now, when it reads as the game writes one: ten rows of a score in
// plain decimal digits and a name, every line ended, nothing after but empty lines (such as
// the zero bytes a save that ran out of room leaves past the old table). None for a file that
// is missing, cannot be read, or holds anything else.
std::optional<HighScoreRows> ReadSavedTable(Game& g) {
  auto stream = g.pf.files.ReadFile("scores");
  if (!stream) return std::nullopt;
  HighScoreRows rows;
  bool table = true;
  for (size_t i = 0; i < rows.scores.size(); ++i) {
    const std::string line = stream->ReadLine();
    rows.scores[i] = ScoreLineValue(line);
    rows.names[i] = stream->ReadLine();
    table = table && line == std::to_string(rows.scores[i]) &&
            rows.names[i].size() < platform::kMostLineBytes;
  }
  table = table && !stream->Eof();
  while (table && !stream->Eof()) table = stream->ReadLine().empty();
  platform::CloseFile(std::move(stream));
  if (!table) return std::nullopt;
  return rows;
}

}  // namespace

void WriteScores(Game& g) {
  // Another copy of the game may have saved since this run read the table: its rows are kept,
  // with this run's entries merged in. Only a table as the game writes one is merged; the
  // table in memory replaces anything else, as it does a file that is missing. Read before the
  // save is opened, so that a file that cannot be read now is not written over.
  std::optional<HighScoreRows> now;
  if (g.hiFile) now = ReadSavedTable(g);
  auto stream = g.pf.files.WriteFile("scores");
  if (!stream) return;
  if (now && !now->SameRows(*g.hiFile)) TakeHighScores(g, MergeHighScores(g, *std::move(now)));
  for (size_t i = 0; i < g.hiScores.size(); ++i) {
    stream->WriteLine(std::to_string(g.hiScores[i]));
    stream->WriteLine(g.hiNames[i]);
  }
  if (platform::CloseFile(std::move(stream))) g.hiFile = CurrentHighScores(g);
}

void WriteConfig(Game& g) {
  auto stream = g.pf.files.WriteFile("config");
  if (!stream) return;
  stream->WriteInt(g.musicOn);
  stream->WriteInt(g.joypadEnable);
  platform::CloseFile(std::move(stream));
}
