// "config" (the music and joypad flags, two big-endian integers) and "scores" (the table as
// 20 text lines), read at start-up and written at the orderly shutdown.
#pragma once
#include <cstdint>
#include <string_view>

struct Game;

void ReadConfig(Game& g);
void ReadScores(Game& g);
void WriteScores(Game& g);
void WriteConfig(Game& g);

// A score line as a number: blanks, a sign, "$" hex or "%" binary or decimal, 32-bit wrap.
int32_t ScoreLineValue(std::string_view line);
