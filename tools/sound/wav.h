// Plain RIFF WAV files as the game takes them: "RIFF", "WAVE", a 16-byte PCM "fmt " chunk and
// one "data" chunk; mono, 8-bit unsigned or 16-bit signed little-endian.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace snd {

struct Wav {
  int32_t rate = 0;
  int32_t bits = 0;             // 8 or 16
  int32_t channels = 0;         // the effects are all mono
  std::vector<double> samples;  // -1 .. 1, interleaved when not mono
};

// Rounds each sample to the file's width (8-bit silence is 128) and writes the file.
bool WriteWav(const std::string& path, int32_t rate, int32_t bits, const std::vector<double>& mono);
// Reads a file of exactly the plain layout above; nothing on anything else.
std::optional<Wav> ReadWav(const std::string& path);
// The integer sample value a -1 .. 1 sample is stored as.
int32_t Quantise(double v, int32_t bits);

}  // namespace snd
