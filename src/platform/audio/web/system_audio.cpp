// The system's sound output in the browser: an AudioWorklet of the page's own plays the
// mixer's blocks, which the page asks for from its thread as the worklet needs them
// (krellix-page.js, krellix-audio.js). The browser's older ScriptProcessorNode, which SDL's
// output uses, is deprecated.
#include <emscripten.h>

#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

namespace platform {
namespace {

constexpr int32_t kChannels = 2;

using FillBlock = void (*)(void*);

// The page's output rate, or 0 when it can play no sound this way.
// clang-format off
EM_JS(int, krellix_audio_rate, (), {
  return Module.krellixAudio ? Module.krellixAudio.rate() : 0;
});

// From here on the page calls `fill` with `self` whenever it wants the next block, which
// `fill` mixes into `block` (`frames` frames of 16-bit stereo).
EM_JS(void, krellix_audio_start, (FillBlock fill, void* self, const int16_t* block, int frames), {
  const samples = frames * 2;
  Module.krellixAudio.start(() => {
    dynCall('vi', fill, [self]);
    return HEAP16.subarray(block >> 1, (block >> 1) + samples);
  }, frames);
});

EM_JS(void, krellix_audio_stop, (), {
  if (Module.krellixAudio) Module.krellixAudio.stop();
});
// clang-format on

class PageAudio final : public MixerAudio {
 public:
  explicit PageAudio(int32_t rate)
      : MixerAudio(rate, kChannels), block_(Mixer::kBlockFrames * kChannels) {
    krellix_audio_start(&PageAudio::Fill, this, block_.data(),
                        static_cast<int>(Mixer::kBlockFrames));
  }
  ~PageAudio() override {
    krellix_audio_stop();
    JoinPreloads();
  }

 private:
  static void Fill(void* self) {
    auto* audio = static_cast<PageAudio*>(self);
    audio->mixer_.Mix(audio->block_);
  }
  std::vector<int16_t> block_;
};

}  // namespace

std::unique_ptr<Audio> OpenSystemAudio() {
  const int rate = krellix_audio_rate();
  if (rate <= 0) return nullptr;
  return std::make_unique<PageAudio>(rate);
}

}  // namespace platform
