// Container checksums put right after a mutation. A PNG chunk or an Ogg page with a wrong
// checksum is thrown away before its numbers are looked at, so most mutated inputs would end
// there; a second pass over the repaired bytes reaches what the readers do with the contents.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace fuzz {

inline uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// CRC-32 as PNG has it: reflected, polynomial 0xEDB88320, inverted before and after.
inline uint32_t PngCrc(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// CRC-32 as Ogg has it: polynomial 0x04C11DB7, most significant bit first, no inversion.
inline uint32_t OggCrc(const uint8_t* p, size_t n) {
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= uint32_t{p[i]} << 24;
    for (int k = 0; k < 8; ++k) crc = (crc << 1) ^ (0x04C11DB7u & (0u - (crc >> 31)));
  }
  return crc;
}

// Every whole chunk after the signature gets the CRC of its type and data.
inline std::vector<uint8_t> WithPngChecksums(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  for (size_t pos = 8; pos <= out.size() && out.size() - pos >= 12;) {
    const size_t length = Be32(&out[pos]);
    if (length > out.size() - pos - 12) break;
    const uint32_t crc = PngCrc(&out[pos + 4], length + 4);
    for (int i = 0; i < 4; ++i)
      out[pos + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    pos += 12 + length;
  }
  return out;
}

// Every whole page gets the CRC of the page with its checksum field zeroed, stored LSB first.
inline std::vector<uint8_t> WithOggChecksums(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  for (size_t pos = 0; pos < out.size();) {
    const size_t left = out.size() - pos;
    if (left < 27 || std::memcmp(&out[pos], "OggS", 4) != 0) break;
    const size_t segments = out[pos + 26];
    if (left < 27 + segments) break;
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += out[pos + 27 + i];
    if (length > left) break;
    std::memset(&out[pos + 22], 0, 4);
    const uint32_t crc = OggCrc(&out[pos], length);
    for (int i = 0; i < 4; ++i) out[pos + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    pos += length;
  }
  return out;
}

// The check on the bytes as given and, when the repair changes them, on the repaired bytes.
template <typename Check>
void AsGivenAndRepaired(std::span<const uint8_t> bytes,
                        std::vector<uint8_t> (*repair)(std::span<const uint8_t>), Check check) {
  check(bytes);
  const std::vector<uint8_t> repaired = repair(bytes);
  if (!std::equal(repaired.begin(), repaired.end(), bytes.begin()))
    check(std::span<const uint8_t>(repaired));
}

}  // namespace fuzz
