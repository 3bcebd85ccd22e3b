/*
 * Compresses two channels of float samples with the Vorbis encoder and writes the result as Ogg
 * pages. Three header packets go out first, then the samples pass in chunks through analysis, the
 * bitrate manager and the page builder to the file. The loop ends on the page that carries the
 * end-of-stream mark, not when the input runs out, because the encoder still holds data then. A
 * failed write stops further writing but not the encoding, so everything is released in one place
 * at the end.
 */
#include "ogg.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstring>

namespace snd {
namespace {

constexpr int kSerial = 0x4B524C58;
constexpr size_t kChunk = 4096;

// Header and body are separate buffers owned by the stream, so a page must be written before the
// next page is requested.
bool WritePage(std::FILE* file, const ogg_page& page) {
  return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
             static_cast<size_t>(page.header_len) &&
         std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) ==
             static_cast<size_t>(page.body_len);
}

}  // namespace

// The frame count is taken from left, so right must be at least as long.
bool WriteOgg(const std::string& path, const std::vector<float>& left,
              const std::vector<float>& right, int32_t rate, int32_t bitrate) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  vorbis_info info;
  vorbis_info_init(&info);
  // The -1 values leave the maximum and minimum bitrate unset, so only the average is steered.
  if (vorbis_encode_init(&info, 2, rate, -1, bitrate, -1) != 0) {
    vorbis_info_clear(&info);
    std::fclose(file);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, kSerial);

  bool ok = true;
  {
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing forces the headers out even when a page is not full, since Vorbis audio must begin
    // on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) ok = ok && WritePage(file, page);
  }

  const size_t frames = left.size();
  size_t at = 0;
  bool finished = false;
  while (!finished) {
    if (at < frames) {
      // The music loop makes 2444 full chunks and a last one of 256 frames.
      const size_t n = std::min(kChunk, frames - at);
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      std::memcpy(buffer[0], left.data() + at, n * sizeof(float));
      std::memcpy(buffer[1], right.data() + at, n * sizeof(float));
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      at += n;
    } else {
      vorbis_analysis_wrote(&dsp, 0);  // end of stream
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      // With a managed bitrate the packets come from the bitrate manager, which is why
      // vorbis_analysis is given no packet to fill.
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&stream, &page) != 0) {
          ok = ok && WritePage(file, page);
          if (ogg_page_eos(&page)) finished = true;
        }
      }
    }
  }

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  // fclose comes first so that it runs even after a failed write; it can also fail itself while
  // writing out buffered data.
  return std::fclose(file) == 0 && ok;
}

}  // namespace snd
