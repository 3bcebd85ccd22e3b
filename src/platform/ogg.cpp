// Ogg Vorbis decoded whole from the bytes in memory with libvorbisfile.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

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

// An open decoder over the bytes, closed when it goes.
struct Decoder {
  explicit Decoder(std::span<const uint8_t> bytes) : file{bytes} {
    const ov_callbacks callbacks{Read, Seek, nullptr, Tell};
    open = ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) >= 0;
  }
  ~Decoder() {
    if (open) ov_clear(&vf);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Reads the rest of the stream from frame `from` on, calling take(samples, count) for each
  // piece decoded until take returns false; false on any damage.
  template <typename Take>
  bool Decode(int64_t from, int32_t channels, int32_t rate, Take&& take) {
    if (from > 0 && ov_pcm_seek(&vf, from) != 0) return false;
    constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
    char buffer[16384];
    for (;;) {
      int link = 0;
      const long got = ov_read(&vf, buffer, sizeof buffer, kBigEndian, 2, 1, &link);
      if (got == 0) return true;
      if (got < 0) return false;  // a hole or a broken packet
      const vorbis_info* now = ov_info(&vf, link);
      if (!now || now->channels != channels || now->rate != rate) return false;
      if (!take(reinterpret_cast<const int16_t*>(buffer), static_cast<size_t>(got) / 2))
        return true;
    }
  }

  MemoryFile file;
  OggVorbis_File vf{};
  bool open = false;
};

// Below this a stream is decoded in one piece: starting a decoder costs more than it saves.
constexpr int64_t kFramesPerPiece = 1 << 20;

}  // namespace

std::unique_ptr<Pcm> DecodeOgg(std::span<const uint8_t> bytes, int32_t threads) {
  if (!WholeStream(bytes)) return nullptr;
  Decoder first(bytes);
  if (!first.open) return nullptr;
  const vorbis_info* info = ov_info(&first.vf, -1);
  if (!info || info->channels < 1 || info->channels > 8 || !SoundRateOk(info->rate)) return nullptr;
  const ogg_int64_t total = ov_pcm_total(&first.vf, -1);
  if (total <= 0 || total > static_cast<ogg_int64_t>(kMaxSoundFrames)) return nullptr;

  auto pcm = std::make_unique<Pcm>();
  pcm->rate = static_cast<int32_t>(info->rate);
  pcm->channels = info->channels;
  const size_t channels = static_cast<size_t>(info->channels);
  const size_t expected = static_cast<size_t>(total) * channels;

  if (threads <= 0)
    threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  int64_t pieces = std::clamp<int64_t>(total / kFramesPerPiece, 1, std::min(threads, 8));
  // Pieces need the whole length up front: only for one plain stream whose stated length the
  // bytes could plausibly hold.
  if (ov_streams(&first.vf) != 1 || expected > bytes.size() * 64) pieces = 1;

  if (pieces == 1) {
    // The stated length is only a hint until the samples are there.
    pcm->samples.reserve(std::min(expected, bytes.size() * 64));
    bool tooLong = false;
    const bool read = first.Decode(0, pcm->channels, pcm->rate, [&](const int16_t* s, size_t n) {
      if (pcm->samples.size() + n > expected) return !(tooLong = true);
      pcm->samples.insert(pcm->samples.end(), s, s + n);
      return true;
    });
    if (!read || tooLong || pcm->samples.size() != expected) return nullptr;
    return pcm;
  }

  pcm->samples.resize(expected);
  std::vector<char> ok(static_cast<size_t>(pieces), 0);
  auto decode = [&](Decoder& decoder, int64_t piece) {
    const int64_t from = total * piece / pieces;
    const int64_t to = total * (piece + 1) / pieces;
    const bool last = piece == pieces - 1;
    int16_t* out = pcm->samples.data() + static_cast<size_t>(from) * channels;
    const size_t wanted = static_cast<size_t>(to - from) * channels;
    size_t done = 0;
    size_t streamed = 0;  // samples the decoder gave, the next piece's share included
    bool tooLong = false;
    const bool read =
        decoder.Decode(from, pcm->channels, pcm->rate, [&](const int16_t* s, size_t n) {
          streamed += n;
          if (done + n > wanted) {
            if (last) return !(tooLong = true);  // more than the stream says it holds
            n = wanted - done;                   // the next piece takes it from here
          }
          std::memcpy(out + done, s, n * sizeof(int16_t));
          done += n;
          return done < wanted || last;
        });
    // The stream's own position must have moved exactly as far as the samples given: a piece
    // with frames missing inside it would otherwise pass them on as the next piece's.
    const bool inStep =
        ov_pcm_tell(&decoder.vf) == from + static_cast<int64_t>(streamed / channels);
    ok[static_cast<size_t>(piece)] = read && !tooLong && done == wanted && inStep;
  };
  auto decodePiece = [&](int64_t piece) {
    Decoder decoder(bytes);
    if (decoder.open) decode(decoder, piece);
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(pieces - 1));
  int64_t started = 1;
  // When the system gives no more threads (a process limit), this thread decodes the rest.
  for (; started < pieces; ++started) {
    try {
      workers.emplace_back(decodePiece, started);
    } catch (const std::system_error&) {
      break;
    }
  }
  decode(first, 0);
  for (int64_t piece = started; piece < pieces; ++piece) decodePiece(piece);
  for (std::thread& worker : workers) worker.join();
  for (const char pieceOk : ok)
    if (!pieceOk) return nullptr;
  return pcm;
}

}  // namespace platform
