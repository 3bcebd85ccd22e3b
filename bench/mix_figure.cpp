// Mixing: 16 playing channels mixed into one 1024-frame output buffer at 48000 Hz, against the
// buffer's duration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench.h"
#include "platform/testing/audio_manual.h"
#include "support/test_world.h"

namespace bench {
namespace {

constexpr int32_t kMixRate = 48000;
constexpr size_t kMixFrames = 1024;

// Members initialise in declaration order before the constructor body runs, so w must stay
// declared above mixer, which binds to w.pf.audio.
struct MixWorld {
  MixWorld() {
    ok = true;
    const char* paths[] = {"incbin::sfx/Fire.wav", "incbin::sfx/ShipExplosion.wav",
                           "incbin::sfx/AlienExplosion.wav", "incbin::sfx/PowerUp.wav"};
    // The index i % 4 cycles through four paths, so each is loaded four times; the first failed
    // load clears ok and ends the loop, and callers must check ok before mixing.
    for (int i = 0; i < 16 && ok; ++i) {
      auto sound = w.pf.audio.LoadSound(w.pf.assets, paths[i % 4], 1);  // looping: never ends
      if (!sound) {
        ok = false;
        break;
      }
      // The volume is set between cueing and resuming, so the channel is already at 0.7 when it
      // resumes.
      const platform::Channel c = w.pf.audio.CueSound(sound);
      w.pf.audio.SetChannelVolume(c, 0.7f);
      w.pf.audio.ResumeChannel(c);
      sounds.push_back(sound);
    }
    // Two samples per frame: 1024 frames need 2048 int16_t values.
    buffer.resize(kMixFrames * 2);
  }
  TestWorld w{TestWorldOptions{.mixRate = kMixRate}};
  platform::ManualAudio& mixer = platform::Manual(w.pf.audio);
  bool ok = false;
  std::vector<platform::SoundHandle> sounds;
  std::vector<int16_t> buffer;
};

void BM_Mix16(benchmark::State& state) {
  MixWorld mw;
  if (!mw.ok) {
    state.SkipWithError("no mixer");
    return;
  }
  for (auto _ : state) mw.mixer.Mix(mw.buffer);
}
BENCHMARK(BM_Mix16)->Unit(benchmark::kMicrosecond);

}  // namespace

void MixFigure(Run& run) {
  MixWorld mw;
  if (!mw.ok) {
    std::printf("mix: no mixer\n");
    return;
  }
  const int passes = run.quick ? 10 : 5000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < passes; ++i) mw.mixer.Mix(mw.buffer);
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
      passes;
  // 1e6 * 1024 / 48000 is about 21333 us, so a ratio of 0.01 means about 213 us per pass.
  const double bufferUs = 1e6 * double(kMixFrames) / kMixRate;
  run.Add({"mix 16 channels / buffer", us, "us", us / bufferUs, 0.01});
}

}  // namespace bench
