// krellix_gen_sound <output folder>: writes the game's sound effects (sfx/*.wav) and its
// music (music/thefly.ogg). The same build writes the same bytes on every run.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "effects.h"
#include "music.h"
#include "ogg.h"
#include "wav.h"

namespace {

// Average bits per second for the music; over the 227 seconds of the loop that is about 4.5 MB.
constexpr int32_t kBitrate = 160000;
constexpr double kPeak = 0.8;  // headroom for the encoder's ringing

// The steady clock never jumps when the system time is set, so differences stay meaningful.
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code error;
  // The overloads taking an error code do not throw, and a folder that already exists is not an
  // error.
  std::filesystem::create_directories(out / "sfx", error);
  std::filesystem::create_directories(out / "music", error);

  for (const snd::Effect& fx : snd::Effects()) {
    const std::string path = (out / "sfx" / fx.file).string();
    // Each effect is passed to its own make function, which reads the rate and frame count from
    // it. The first failed write ends the run, leaving the files already written.
    if (!snd::WriteWav(path, fx.rate, fx.bits, fx.make(fx))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  snd::StereoLoop loop = snd::Perform(snd::Compose());
  // Scaling needs the largest sample of the finished loop, so it comes after Perform has wrapped
  // the tails onto the beginning.
  snd::Master(loop, kPeak);
  const double synthesis = Since(start);
  const std::string music = (out / "music" / "thefly.ogg").string();
  if (!snd::WriteOgg(music, loop.left, loop.right, snd::kMusicRate, kBitrate)) {
    std::fprintf(stderr, "cannot write %s\n", music.c_str());
    return 1;
  }
  // The rate is worked out from the file size, so it includes the Ogg page overhead.
  std::printf("music: synthesised in %.1f s, encoded in %.1f s, %.1f kbit/s\n", synthesis,
              Since(start) - synthesis,
              static_cast<double>(std::filesystem::file_size(music)) * 8.0 /
                  (static_cast<double>(snd::kMusicFrames) / snd::kMusicRate) / 1000.0);
  return 0;
}
