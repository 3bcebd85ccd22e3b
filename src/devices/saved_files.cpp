/*
 * Moves the two flags and the high-score table between Game and their files. Each reader takes
 * values in the order its writer puts them, so the two must change together. When a file does not
 * open, ReadConfig leaves the flags alone, ReadScores fills in the default table and the writers
 * do nothing.
 */
#include "devices/saved_files.h"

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
  auto stream = g.pf.files.ReadFile("scores");
  if (!stream) {
    DefaultHighScores(g);
    return;
  }
  for (size_t i = 0; i < g.hiScores.size(); ++i) {
    g.hiScores[i] = ScoreLineValue(stream->ReadLine());
    g.hiNames[i] = stream->ReadLine();
  }
  platform::CloseFile(std::move(stream));
}

void WriteScores(Game& g) {
  auto stream = g.pf.files.WriteFile("scores");
  if (!stream) return;
  for (size_t i = 0; i < g.hiScores.size(); ++i) {
    stream->WriteLine(std::to_string(g.hiScores[i]));
    stream->WriteLine(g.hiNames[i]);
  }
  platform::CloseFile(std::move(stream));
}

void WriteConfig(Game& g) {
  auto stream = g.pf.files.WriteFile("config");
  if (!stream) return;
  stream->WriteInt(g.musicOn);
  stream->WriteInt(g.joypadEnable);
  platform::CloseFile(std::move(stream));
}
