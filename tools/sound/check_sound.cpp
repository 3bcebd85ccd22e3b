// krellix_check_sound <assets folder>: checks the sound files as the game expects them. Each
// effect: the plain WAV layout, its format, rate and length, silence at both ends, no clipped
// samples. The music: stereo, 44100 Hz, the exact loop length, and a join from its last frame
// to its first that is no bigger a step than its neighbours make, with sound on both sides.
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "wav.h"

namespace {

struct Expected {
  const char* file;
  int32_t rate, bits, frames;
};
// The rows repeat the rate, bits and frames that Effects() in effects.cpp gives the generator, so
// a change of format or length has to be made in both places.
constexpr Expected kEffects[] = {
    {"Fire.wav", 11025, 16, 5266},           {"ShipExplosion.wav", 8000, 8, 7312},
    {"AlienExplosion.wav", 11025, 16, 4749}, {"Life.wav", 8000, 8, 6484},
    {"PowerUp.wav", 11025, 16, 22490},       {"PowerDown.wav", 8000, 8, 3642},
    {"Bonus.wav", 22100, 16, 34560},
};
// Equal to snd::kMusicFrames in music.h, 4345 * 16 * 144, about 227 seconds at 44100 Hz. It is a
// literal here, so a longer or shorter score needs both changed.
constexpr int64_t kMusicFrames = 10010880;

int failures = 0;

// A failed check is printed and counted, and the run goes on, so one run reports more than the
// first problem. main turns the count into the exit code.
void Expect(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++failures;
  }
}

void CheckEffect(const std::string& folder, const Expected& e) {
  const std::string name = std::string("sfx/") + e.file;
  const auto wav = snd::ReadWav(folder + "/" + name);
  Expect(wav.has_value(), name + " is a plain mono PCM WAV");
  if (!wav) return;
  Expect(wav->channels == 1 && wav->bits == e.bits && wav->rate == e.rate,
         name + ": " + std::to_string(e.bits) + "-bit mono at " + std::to_string(e.rate) + " Hz");
  Expect(static_cast<int64_t>(wav->samples.size()) == e.frames,
         name + ": " + std::to_string(e.frames) + " frames, not " +
             std::to_string(wav->samples.size()));
  if (wav->samples.empty()) return;
  // The comparison has no tolerance: Finish multiplies the first and last samples by FadeIn(0),
  // which is exactly 0.
  Expect(wav->samples.front() == 0.0 && wav->samples.back() == 0.0,
         name + ": starts and ends on silence");
  double peak = 0.0;
  for (double v : wav->samples) peak = std::fmax(peak, std::fabs(v));
  // Finish scales to 0.89, or for PowerUp to 0.89 * 0.708 = 0.63, and both lie between these
  // limits.
  Expect(peak < 0.95 && peak > 0.5,
         name + ": peak " + std::to_string(peak) + " leaves headroom and is not near silent");
  // The last 5 ms have faded out.
  const size_t tail = static_cast<size_t>(e.rate / 200);
  // At 11025 Hz the tail is 55 samples, at 8000 Hz it is 40.
  double end = 0.0;
  for (size_t i = wav->samples.size() - tail; i < wav->samples.size(); ++i) {
    end = std::fmax(end, std::fabs(wav->samples[i]));
  }
  // The limit follows the file's own peak, so the quieter PowerUp is held to about 0.063 where the
  // others get 0.089.
  Expect(end < 0.1 * peak, name + ": fades out to silence");
}

void CheckMusic(const std::string& folder) {
  const std::string path = folder + "/music/thefly.ogg";
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) {
    Expect(false, "music/thefly.ogg opens as Ogg Vorbis");
    return;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  Expect(info->channels == 2 && info->rate == 44100, "music: stereo at 44100 Hz");
  // This length comes from the granule positions stored in the pages. The frames are counted again
  // after decoding, since the stored length and the decoded sound could disagree.
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  Expect(total == kMusicFrames, "music: ov_pcm_total " + std::to_string(total));
  std::vector<float> left, right;
  left.reserve(static_cast<size_t>(kMusicFrames));
  right.reserve(static_cast<size_t>(kMusicFrames));
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    // A call may return fewer than 4096 frames. Zero means the end and a negative value an error.
    // The pcm pointers lead into the decoder's own buffers, which the next call reuses, so the
    // samples are copied out at once.
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n <= 0) {
      Expect(n == 0, "music: decodes without error");
      break;
    }
    left.insert(left.end(), pcm[0], pcm[0] + n);
    right.insert(right.end(), pcm[1], pcm[1] + n);
  }
  // Has to be asked before ov_clear, which frees the decoder's state and closes the file.
  const long bitrate = ov_bitrate(&vf, -1);
  ov_clear(&vf);
  Expect(static_cast<int64_t>(left.size()) == kMusicFrames,
         "music: decodes to " + std::to_string(left.size()) + " frames");
  if (left.size() < 8192) return;

  const size_t n = left.size();
  const size_t window = 2048;
  // Each channel is judged alone, because a click in one could be hidden by averaging it with the
  // other.
  for (const std::vector<float>* ch : {&left, &right}) {
    const std::vector<float>& x = *ch;
    double peak = 0.0;
    for (float v : x) peak = std::fmax(peak, std::fabs(v));
    // Decoded floats can go past 1.0, so overshoot added by the lossy encoding shows here even
    // though the generator scaled the loop to 0.8.
    Expect(peak < 1.0, "music: no clipping (peak " + std::to_string(peak) + ")");
    // Neighbouring steps on both sides of the join.
    double largest = 0.0, sum = 0.0;
    for (size_t i = 1; i < window; ++i) {
      // a walks backwards from the last frame and b forwards from the first. Neither includes the
      // step across the join, which would otherwise raise the limit it is measured against.
      const double a = std::fabs(x[n - i] - x[n - i - 1]);
      const double b = std::fabs(x[i] - x[i - 1]);
      largest = std::fmax(largest, std::fmax(a, b));
      sum += a + b;
    }
    // The loop adds two steps for each i from 1 to 2047, hence 4094 in all.
    const double mean = sum / (2.0 * (window - 1));
    const double join = std::fabs(x[n - 1] - x[0]);
    std::printf("music join: step %.5f, neighbouring steps mean %.5f, largest %.5f\n", join, mean,
                largest);
    // Both limits are needed. One sharp drum hit near the join can make largest big enough to hide
    // a click, and the mean catches that: with a mean of 0.01 the join may be at most 0.0401. The
    // small constant keeps very quiet passages from failing over tiny differences.
    Expect(join <= largest && join <= 4.0 * mean + 1e-4,
           "music: the last frame leads into the first without a jump");
    // No gap: the half seconds either side of the join sound, and about as loud.
    const size_t half_second = 22050;
    double power_end = 0.0, power_start = 0.0;
    for (size_t i = 0; i < half_second; ++i) {
      power_end += x[n - 1 - i] * x[n - 1 - i];
      power_start += x[i] * x[i];
    }
    const double rms_end = std::sqrt(power_end / half_second);
    const double rms_start = std::sqrt(power_start / half_second);
    Expect(rms_end > 0.01 && rms_start > 0.01, "music: sounding on both sides of the join");
    // 6 dB is a ratio of about 2 either way. A fully silent side gives an infinite or undefined
    // value, which also fails the comparison.
    Expect(std::fabs(20 * std::log10(rms_end / rms_start)) < 6.0,
           "music: about as loud on both sides of the join");
  }
  std::printf("music: %.1f kbit/s nominal in the stream\n", static_cast<double>(bitrate) / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
    return 2;
  }
  for (const Expected& e : kEffects) CheckEffect(argv[1], e);
  CheckMusic(argv[1]);
  if (failures == 0) std::printf("all sound files as expected\n");
  // 0 means every check passed, 1 that at least one failed; 2 is kept for wrong usage.
  return failures == 0 ? 0 : 1;
}
