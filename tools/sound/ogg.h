// Ogg Vorbis encoding of the music loop.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace snd {

// Encodes a stereo loop at an average bitrate. The stream's serial number is fixed, so the
// same samples always give the same bytes, and the last page's granule position is the exact
// number of frames, so a decoder returns the loop to the frame.
bool WriteOgg(const std::string& path, const std::vector<float>& left,
              const std::vector<float>& right, int32_t rate, int32_t bitrate);

}  // namespace snd
