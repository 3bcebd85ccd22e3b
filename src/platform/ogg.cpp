// Ogg Vorbis decoded whole from the bytes in memory with libvorbisfile.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/audio.h"
#include "platform/sound_limits.h"

namespace platform {
namespace {

struct MemoryFile {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

size_t Read(void* into, size_t size, size_t count, void* source) {
  auto* file = static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  const size_t items = std::min(count, (file->bytes.size() - file->pos) / size);
  std::memcpy(into, file->bytes.data() + file->pos, items * size);
  file->pos += items * size;
  return items;
}

int Seek(void* source, ogg_int64_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(source);
  const auto size = static_cast<ogg_int64_t>(file->bytes.size());
  ogg_int64_t to = offset;
  if (whence == SEEK_CUR) to += static_cast<ogg_int64_t>(file->pos);
  if (whence == SEEK_END) to += size;
  if (to < 0 || to > size) return -1;
  file->pos = static_cast<size_t>(to);
  return 0;
}

long Tell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); }

// The page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, starting at 0, taken
// over the page with its checksum field read as zero.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  return table;
}();

bool PageChecksumOk(std::span<const uint8_t> page) {
  uint32_t crc = 0;
  for (size_t i = 0; i < page.size(); ++i) {
    const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
    crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFF];
  }
  const uint32_t stored = static_cast<uint32_t>(page[22]) | (static_cast<uint32_t>(page[23]) << 8) |
                          (static_cast<uint32_t>(page[24]) << 16) |
                          (static_cast<uint32_t>(page[25]) << 24);
  return crc == stored;
}

// The bytes must be whole, intact Ogg pages, the last one closing the stream. The decoder
// itself passes over a damaged page, and a file cut at a page boundary decodes cleanly, only
// shorter: both would give a sound with a piece missing.
bool WholeStream(std::span<const uint8_t> b) {
  bool closed = false;
  for (size_t pos = 0; pos < b.size();) {
    const size_t left = b.size() - pos;
    if (left < 27 || std::memcmp(b.data() + pos, "OggS", 4) != 0) return false;
    const size_t segments = b[pos + 26];
    if (left < 27 + segments) return false;
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += b[pos + 27 + i];
    if (length > left || !PageChecksumOk(b.subspan(pos, length))) return false;
    closed = (b[pos + 5] & 0x04) != 0;
    pos += length;
  }
  return closed;
}

}  // namespace

std::unique_ptr<Pcm> DecodeOgg(std::span<const uint8_t> bytes) {
  if (!WholeStream(bytes)) return nullptr;
  MemoryFile file{bytes};
  const ov_callbacks callbacks{Read, Seek, nullptr, Tell};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) < 0) return nullptr;
  struct Clear {
    OggVorbis_File* vf;
    ~Clear() { ov_clear(vf); }
  } clear{&vf};

  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->channels > 8 || !SoundRateOk(info->rate)) return nullptr;
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total <= 0 || total > static_cast<ogg_int64_t>(kMaxSoundFrames)) return nullptr;

  auto pcm = std::make_unique<Pcm>();
  pcm->rate = static_cast<int32_t>(info->rate);
  pcm->channels = info->channels;
  const size_t channels = static_cast<size_t>(info->channels);
  const size_t expected = static_cast<size_t>(total) * channels;
  // The stated length is only a hint until the samples are there.
  pcm->samples.reserve(std::min(expected, bytes.size() * 64));
  constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
  char buffer[16384];
  for (;;) {
    int link = 0;
    const long got = ov_read(&vf, buffer, sizeof buffer, kBigEndian, 2, 1, &link);
    if (got == 0) break;
    if (got < 0) return nullptr;  // a hole or a broken packet
    const vorbis_info* now = ov_info(&vf, link);
    if (!now || now->channels != pcm->channels || now->rate != pcm->rate) return nullptr;
    const size_t count = static_cast<size_t>(got) / sizeof(int16_t);
    if (pcm->samples.size() + count > expected) return nullptr;
    const size_t at = pcm->samples.size();
    pcm->samples.resize(at + count);
    std::memcpy(pcm->samples.data() + at, buffer, count * sizeof(int16_t));
  }
  if (pcm->samples.size() != expected) return nullptr;
  return pcm;
}

}  // namespace platform
