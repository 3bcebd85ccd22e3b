// The sound tests that need what only a POSIX system has: a child process under a limit of
// its own, and the environment changed for one test.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/platform.h"
#include "platform/testing/audio_manual.h"
#include "shell/game.h"
#include "support/child.h"
#include "support/test_world.h"
#include "support/wav_bytes.h"

namespace platform {
namespace {

std::span<const uint8_t> Embedded(std::string_view path) {
  for (const EmbeddedAsset& a : EmbeddedAssets())
    if (a.path == path) return {a.data, a.size};
  return {};
}

// A process limit leaves no thread to be had: the calling thread decodes every piece, and the
// music loads all the same. Root is not held to the limit, so the child becomes nobody first.
TEST(DecodeOgg, WithoutWorkerThreadsTheCallingThreadDecodesEveryPiece) {
  const std::span<const uint8_t> music = Embedded("music/thefly.ogg");
  const auto whole = DecodeOgg(music, 1);
  ASSERT_NE(whole, nullptr);
  AssetStore store;
  store.Register("music/thefly.ogg", music.data(), music.size());
  const ChildEnd end = InChild(geteuid() == 0 ? kNobody : geteuid(), [&] {
    const rlimit one{1, 1};  // this process alone
    if (setrlimit(RLIMIT_NPROC, &one) != 0) return 4;
    try {
      std::thread([] {}).join();
      return 5;  // threads could still be had: the limit did not hold
    } catch (const std::system_error&) {
    }
    const auto pcm = DecodeOgg(music, 8);
    if (!pcm || pcm->samples != whole->samples) return 6;
    // Decoded into place, and decoded then converted: whole once loaded.
    for (const int32_t rate : {44100, 48000}) {
      ManualAudio audio(rate, 2);
      audio.PreloadSound(store, "incbin::music/thefly.ogg", 1);
      const SoundHandle s = audio.LoadSound(store, "incbin::music/thefly.ogg", 1);
      if (!s) return 8;
      if (s->ready.load() != s->frames) return 9;
    }
    return 0;
  });
  EXPECT_TRUE(end.ok()) << end.what();
}

std::vector<int32_t> Ramp(int32_t count, int32_t from, int32_t step) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < count; ++i) out.push_back(from + i * step);
  return out;
}

// Sets environment variables for one scope and puts back what was there.
class ScopedEnv {
 public:
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first, it->second->c_str(), 1);
      else
        unsetenv(it->first);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(AudioOutput, AnEffectPlayedByTheGameReachesTheDiskDriver) {
  TempFolder dir;
  // Stereo at the output's own rate: its samples reach the file unchanged.
  const std::vector<int32_t> effect = Ramp(2 * 3000, -9000, 3);
  const std::vector<uint8_t> wav = WavBytes(44100, 2, 16, effect);
  {
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "disk");
    env.Set("SDL_DISKAUDIOFILE", dir.File("out.raw"));
    env.Set("SDL_DISKAUDIODELAY", "0");
    PlatformOptions options;
    options.folder = dir.path();
    options.initVideo = false;
    Platform pf(options);
    ASSERT_FALSE(pf.audio.silent());
    Game g(pf);
    pf.assets.Register("sfx/test.wav", wav.data(), wav.size());
    const SoundHandle s = pf.audio.LoadSound(pf.assets, "incbin::sfx/test.wav", 0);
    ASSERT_NE(s, nullptr);
    const fx record = fx::Play(g, s, 1.0f);
    EXPECT_EQ(g.fxList.size(), 1u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pf.audio.ChannelPlaying(record.channel) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(pf.audio.ChannelPlaying(record.channel)) << "the effect never ended";
    fx::check(g);
    EXPECT_TRUE(g.fxList.empty());
  }
  const std::string raw = dir.Read("out.raw");
  std::string expected;
  for (int32_t v : effect) {
    expected.push_back(static_cast<char>(v & 0xFF));
    expected.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  const size_t at = raw.find(expected);
  ASSERT_NE(at, std::string::npos) << "the effect is not in the " << raw.size() << " bytes";
  EXPECT_EQ(at % 4, 0u);  // on a frame boundary
}

}  // namespace
}  // namespace platform
