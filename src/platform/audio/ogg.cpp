// Ogg Vorbis decoded from the bytes in memory with libvorbisfile.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/progress.h"
#include "platform/audio/sound_limits.h"
#include "platform/system/worker.h"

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
    Cooperate();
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

  // Reads the rest of the stream from frame `from` on (a decoder fresh from its opening), calling
  // take(samples, count) for each piece decoded until take returns false; false on any damage.
  template <typename Take>
  bool Decode(int64_t from, int32_t channels, int32_t rate, Take&& take) {
    if (from > 0 && ov_pcm_seek(&vf, from) != 0) return false;
    constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
    char buffer[16384];
    for (;;) {
      Cooperate();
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
// Decoded frames are made known 4096 at first, twice as many each time after, up to 65536 at a
// time (a second and a half at 44100 Hz): the first ones soon, and seldom enough to cost nothing.
constexpr size_t kFirstPublish = 1 << 12;
constexpr size_t kMostPublish = 1 << 16;

}  // namespace

std::optional<OggFormat> ReadOgg(std::span<const uint8_t> bytes) {
  if (!WholeStream(bytes)) return std::nullopt;
  Decoder first(bytes);
  if (!first.open) return std::nullopt;
  const vorbis_info* info = ov_info(&first.vf, -1);
  if (!info || info->channels < 1 || info->channels > 8 || !SoundRateOk(info->rate))
    return std::nullopt;
  const ogg_int64_t total = ov_pcm_total(&first.vf, -1);
  if (total <= 0 || total > static_cast<ogg_int64_t>(kMaxSoundFrames)) return std::nullopt;
  OggFormat format;
  format.rate = static_cast<int32_t>(info->rate);
  format.channels = info->channels;
  format.frames = total;
  // Only for one plain stream whose stated length the bytes could plausibly hold.
  const size_t expected = static_cast<size_t>(total) * static_cast<size_t>(info->channels);
  format.sized = ov_streams(&first.vf) == 1 && expected <= bytes.size() * 64;
  return format;
}

bool DecodeOggInto(std::span<const uint8_t> bytes, const OggFormat& format, std::span<int16_t> out,
                   Progress* progress, int32_t threads, int64_t tailFirst) {
  const int64_t total = format.frames;
  const size_t channels = static_cast<size_t>(format.channels);
  if (threads <= 0) threads = static_cast<int32_t>(HelperThreads());
  // The last frames as a piece of their own, decoded before the piece ahead of them.
  const int64_t tail = tailFirst > 0 && tailFirst * 4 <= total ? tailFirst : 0;
  const int64_t body = total - tail;
  const int64_t pieces = std::clamp<int64_t>(body / kFramesPerPiece, 1, std::min(threads, 8));
  std::vector<int64_t> starts;
  for (int64_t piece = 0; piece < pieces; ++piece) starts.push_back(body * piece / pieces);
  if (tail > 0) starts.push_back(body);
  const size_t count = starts.size();
  if (progress) progress->Split(starts);

  std::vector<char> ok(count, 0);
  auto decode = [&](Decoder& decoder, size_t piece) {
    const int64_t from = starts[piece];
    const int64_t to = piece + 1 < count ? starts[piece + 1] : total;
    const bool last = piece == count - 1;
    int16_t* into = out.data() + static_cast<size_t>(from) * channels;
    const size_t wanted = static_cast<size_t>(to - from) * channels;
    size_t done = 0, published = 0;
    size_t streamed = 0;  // samples the decoder gave, the next piece's share included
    bool tooLong = false;
    const bool read =
        decoder.Decode(from, format.channels, format.rate, [&](const int16_t* s, size_t n) {
          streamed += n;
          if (done + n > wanted) {
            if (last) return !(tooLong = true);  // more than the stream says it holds
            n = wanted - done;                   // the next piece takes it from here
          }
          std::memcpy(into + done, s, n * sizeof(int16_t));
          done += n;
          if (progress && done - published >= std::clamp(published, kFirstPublish * channels,
                                                         kMostPublish * channels)) {
            published = done;
            progress->Filled(piece, from + static_cast<int64_t>(done / channels));
          }
          return done < wanted || last;
        });
    // The stream's own position must have moved exactly as far as the samples given: a piece
    // with frames missing inside it would otherwise pass them on as the next piece's.
    const bool inStep =
        count == 1 || ov_pcm_tell(&decoder.vf) == from + static_cast<int64_t>(streamed / channels);
    ok[piece] = read && !tooLong && done == wanted && inStep;
    if (progress && ok[piece]) progress->Filled(piece, to);
  };
  auto decodePiece = [&](size_t piece) {
    Decoder decoder(bytes);
    if (decoder.open) decode(decoder, piece);
  };
  // One piece of the body a part, taken in order; the tail goes with the body's last piece,
  // before it.
  const auto parts = static_cast<int32_t>(pieces);
  WorkCrew crew(parts - 1);
  crew.Run(parts, [&](int32_t part, int32_t) {
    if (tail > 0 && part == parts - 1) decodePiece(count - 1);
    decodePiece(static_cast<size_t>(part));
  });
  const bool whole = std::find(ok.begin(), ok.end(), 0) == ok.end();
  if (progress && !whole) progress->Fail();
  return whole;
}

std::unique_ptr<Pcm> DecodeOgg(std::span<const uint8_t> bytes, int32_t threads) {
  const std::optional<OggFormat> format = ReadOgg(bytes);
  if (!format) return nullptr;
  auto pcm = std::make_unique<Pcm>();
  pcm->rate = format->rate;
  pcm->channels = format->channels;
  const size_t expected = static_cast<size_t>(format->frames) * static_cast<size_t>(pcm->channels);
  if (format->sized) {
    pcm->samples.resize(expected);
    if (!DecodeOggInto(bytes, *format, pcm->samples, nullptr, threads)) return nullptr;
    return pcm;
  }
  // The stated length is only a hint until the samples are there.
  Decoder decoder(bytes);
  if (!decoder.open) return nullptr;
  pcm->samples.reserve(std::min(expected, bytes.size() * 64));
  bool tooLong = false;
  const bool read = decoder.Decode(0, pcm->channels, pcm->rate, [&](const int16_t* s, size_t n) {
    if (pcm->samples.size() + n > expected) return !(tooLong = true);
    pcm->samples.insert(pcm->samples.end(), s, s + n);
    return true;
  });
  if (!read || tooLong || pcm->samples.size() != expected) return nullptr;
  return pcm;
}

}  // namespace platform
