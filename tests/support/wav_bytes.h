// WAV files made in memory for the sound tests: a RIFF header, a 16-byte PCM format chunk
// and one data chunk. 16-bit samples are signed; 8-bit ones are given as stored (0..255).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline std::vector<uint8_t> WavBytes(uint32_t rate, uint32_t channels, uint32_t bits,
                                     const std::vector<int32_t>& samples) {
  const uint32_t data = static_cast<uint32_t>(samples.size()) * bits / 8;
  std::vector<uint8_t> out;
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  PutLe(out, 36 + data, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, channels, 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * channels * bits / 8, 4);
  PutLe(out, channels * bits / 8, 2);
  PutLe(out, bits, 2);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  PutLe(out, data, 4);
  for (int32_t s : samples) PutLe(out, static_cast<uint32_t>(s), static_cast<int>(bits / 8));
  return out;
}

inline std::string AsString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}
