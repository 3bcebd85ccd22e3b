/*
 * Converts between -1 .. 1 samples and WAV bytes. WriteWav builds the complete file in memory, a
 * 44-byte header followed by one Quantise result per sample, then writes it in one call. ReadWav
 * loads the complete file, checks the header at fixed offsets and reverses the scaling. The byte
 * helpers work by shifts, so the little-endian layout holds whatever the host's byte order.
 */
#include "wav.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace snd {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
// Does no bounds check: the caller must ensure at + 1 is inside the buffer.
uint32_t Get16(const std::vector<uint8_t>& in, size_t at) {
  return static_cast<uint32_t>(in[at] | (in[at + 1] << 8));
}
uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  return Get16(in, at) | (Get16(in, at + 2) << 16);
}
bool IsTag(const std::vector<uint8_t>& in, size_t at, const char* tag) {
  for (size_t i = 0; i < 4; ++i) {
    if (in[at + i] != static_cast<uint8_t>(tag[i])) return false;
  }
  return true;
}

}  // namespace

int32_t Quantise(double v, int32_t bits) {
  // Clamping comes first because 1.5 would scale to 49151 at 16 bits, which wraps to a negative
  // sample once stored.
  v = v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v);
  // Maps -1, 0 and 1 to 1, 128 and 255, so byte 0 is never produced.
  if (bits == 8) return 128 + static_cast<int32_t>(std::lround(v * 127.0));
  return static_cast<int32_t>(std::lround(v * 32767.0));
}

bool WriteWav(const std::string& path, int32_t rate, int32_t bits,
              const std::vector<double>& mono) {
  const uint32_t bytes_per_sample = static_cast<uint32_t>(bits / 8);
  const uint32_t data_size = static_cast<uint32_t>(mono.size()) * bytes_per_sample;
  std::vector<uint8_t> out;
  out.reserve(44 + data_size);
  PutTag(out, "RIFF");
  // Counts everything after this field: 100 16-bit samples give 200 data bytes, 236 here and a
  // 244-byte file.
  Put32(out, 36 + data_size);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(rate));
  Put32(out, static_cast<uint32_t>(rate) * bytes_per_sample);
  Put16(out, bytes_per_sample);
  Put16(out, static_cast<uint32_t>(bits));
  PutTag(out, "data");
  Put32(out, data_size);
  for (double v : mono) {
    const int32_t q = Quantise(v, bits);
    if (bits == 8) {
      out.push_back(static_cast<uint8_t>(q));
    } else {
      Put16(out, static_cast<uint32_t>(q) & 0xFFFF);
    }
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // A failed open also makes the write fail, so this one test reports both.
  return static_cast<bool>(file);
}

std::optional<Wav> ReadWav(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::vector<uint8_t> in((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  // The size test must stay first: it keeps the header reads in bounds and the subtractions from
  // wrapping.
  if (in.size() < 44 || !IsTag(in, 0, "RIFF") || !IsTag(in, 8, "WAVE") || !IsTag(in, 12, "fmt ") ||
      Get32(in, 16) != 16 || !IsTag(in, 36, "data") || Get32(in, 4) != in.size() - 8 ||
      Get32(in, 40) != in.size() - 44 || Get16(in, 20) != 1) {
    return std::nullopt;
  }
  Wav wav;
  wav.channels = static_cast<int32_t>(Get16(in, 22));
  wav.rate = static_cast<int32_t>(Get32(in, 24));
  wav.bits = static_cast<int32_t>(Get16(in, 34));
  const uint32_t block = Get16(in, 32);
  // Checking bits and channels first guarantees block is at least 1 before the modulo divides by
  // it.
  if ((wav.bits != 8 && wav.bits != 16) || wav.channels < 1 ||
      block != static_cast<uint32_t>(wav.channels * wav.bits / 8) ||
      Get32(in, 28) != static_cast<uint32_t>(wav.rate) * block || (in.size() - 44) % block != 0) {
    return std::nullopt;
  }
  for (size_t at = 44; at < in.size(); at += static_cast<size_t>(wav.bits / 8)) {
    if (wav.bits == 8) {
      wav.samples.push_back((static_cast<int32_t>(in[at]) - 128) / 127.0);
    } else {
      // The int16_t cast restores the sign: 0xFFFF becomes -1, not 65535.
      wav.samples.push_back(static_cast<int16_t>(Get16(in, at)) / 32767.0);
    }
  }
  return wav;
}

}  // namespace snd
