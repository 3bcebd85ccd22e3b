// The mixer rendered into buffers with small sounds made here, the decoders on whole, cut and
// broken files, the program's own sounds against their catalogue, and the real output path on
// SDL's disk audio driver.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "platform/audio/audio_silent.h"
#include "platform/audio/mixer.h"
#include "platform/audio/progress.h"
#include "platform/platform.h"
#include "platform/testing/audio_manual.h"
#include "shell/game.h"
#include "support/test_world.h"
#include "support/wav_bytes.h"

namespace platform {
namespace {

std::vector<int32_t> Ramp(int32_t count, int32_t from, int32_t step) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < count; ++i) out.push_back(from + i * step);
  return out;
}

std::vector<int16_t> Samples(std::initializer_list<int32_t> values) {
  std::vector<int16_t> out;
  for (int32_t v : values) out.push_back(static_cast<int16_t>(v));
  return out;
}

std::span<const uint8_t> Embedded(std::string_view path) {
  for (const EmbeddedAsset& a : EmbeddedAssets())
    if (a.path == path) return {a.data, a.size};
  return {};
}

// Sounds registered under "incbin::" names from bytes kept by the fixture.
class SoundStore {
 public:
  std::string Add(std::vector<uint8_t> bytes) {
    const std::vector<uint8_t>& kept = bytes_.emplace_back(std::move(bytes));
    const std::string name = "test/" + std::to_string(bytes_.size());
    store_.Register(name, kept.data(), kept.size());
    return "incbin::" + name;
  }
  const AssetStore& store() const { return store_; }

 private:
  std::deque<std::vector<uint8_t>> bytes_;
  AssetStore store_;
};

// A mixer run by hand, mono at 8000 Hz unless told otherwise.
class MixerTest : public ::testing::Test {
 protected:
  explicit MixerTest(int32_t rate = 8000) : audio(rate, 1) {}

  // A 16-bit mono sound at the mixer's own rate, so its samples reach the output unchanged.
  SoundHandle Load(const std::vector<int32_t>& samples, int32_t flags = 0) {
    SoundHandle s =
        audio.LoadSound(sounds.store(), sounds.Add(WavBytes(8000, 1, 16, samples)), flags);
    EXPECT_NE(s, nullptr);
    return s;
  }
  Channel Start(const SoundHandle& s) {
    const Channel c = audio.CueSound(s);
    audio.ResumeChannel(c);
    return c;
  }
  std::vector<int16_t> Mix(size_t frames) {
    std::vector<int16_t> out(frames, 12345);
    audio.Mix(out);
    return out;
  }

  ManualAudio audio;
  SoundStore sounds;
};

class MixerAt44100Test : public MixerTest {
 protected:
  MixerAt44100Test() : MixerTest(44100) {}
};

TEST_F(MixerTest, CuedIsSilentResumeStartsAtFirstSamplePauseKeepsPosition) {
  const SoundHandle s = Load({1, 2, 3, 4, 5});
  const Channel c = audio.CueSound(s);
  ASSERT_NE(c, 0u);
  EXPECT_EQ(Mix(3), Samples({0, 0, 0}));
  EXPECT_TRUE(audio.ChannelPlaying(c));  // cued
  audio.ResumeChannel(c);
  EXPECT_EQ(Mix(2), Samples({1, 2}));
  audio.PauseChannel(c);
  EXPECT_EQ(Mix(2), Samples({0, 0}));
  EXPECT_TRUE(audio.ChannelPlaying(c));  // paused
  audio.ResumeChannel(c);
  EXPECT_TRUE(audio.ChannelPlaying(c));
  EXPECT_EQ(Mix(5), Samples({3, 4, 5, 0, 0}));
  EXPECT_FALSE(audio.ChannelPlaying(c));  // ended
  audio.ResumeChannel(c);                 // an ended channel is never used again
  EXPECT_EQ(Mix(2), Samples({0, 0}));
  EXPECT_FALSE(audio.ChannelPlaying(c));
}

TEST_F(MixerTest, EndsInThePassThatPlaysTheLastSample) {
  const Channel c = Start(Load(Ramp(1500, 1, 1)));
  Mix(1499);
  EXPECT_TRUE(audio.ChannelPlaying(c));
  EXPECT_EQ(Mix(1), Samples({1500}));
  EXPECT_FALSE(audio.ChannelPlaying(c));
}

TEST_F(MixerTest, VolumeIsAFactorWithTwelveFractionBits) {
  struct Case {
    float volume;
    int32_t factor;
  };
  // Within the master stage's knee, where the output is the plain sum.
  const SoundHandle s = Load({10000, -10000, 29999, -29999});
  for (const Case& k : {Case{1.0f, 4096}, Case{0.7f, 2867}, Case{0.4f, 1638}, Case{0.0f, 0}}) {
    const Channel c = audio.CueSound(s);
    audio.SetChannelVolume(c, k.volume);
    audio.ResumeChannel(c);
    std::vector<int16_t> expected;
    for (int32_t v : {10000, -10000, 29999, -29999})
      expected.push_back(static_cast<int16_t>((v * k.factor) >> 12));
    EXPECT_EQ(Mix(4), expected) << "volume " << k.volume;
  }
  // A new volume takes effect on the next pass.
  const Channel c = Start(Load({8192, 8192}));
  EXPECT_EQ(Mix(1), Samples({8192}));
  audio.SetChannelVolume(c, 0.5f);
  EXPECT_EQ(Mix(1), Samples({4096}));
}

TEST_F(MixerTest, ChannelsOfOneSoundAreAllHeardAndAPileUpStaysBelowFullScale) {
  const SoundHandle s = Load({100, 200, 300, 400});
  Start(s);
  EXPECT_EQ(Mix(1), Samples({100}));
  Start(s);  // the same sound again, one frame behind the first
  EXPECT_EQ(Mix(4), Samples({200 + 100, 300 + 200, 400 + 300, 400}));

  // Three times full scale, even one frame a pass: above the knee, never at full scale and
  // never wrapped; the frames after the peak are held down with it.
  const SoundHandle loud = Load({30000, -30000, 20000, 10000});
  for (int i = 0; i < 3; ++i) Start(loud);
  std::vector<int16_t> heard = Mix(1);
  for (int16_t v : Mix(3)) heard.push_back(v);
  EXPECT_GT(heard[0], Mixer::kKnee);
  EXPECT_LT(heard[1], -Mixer::kKnee);
  EXPECT_GT(heard[2], 0);
  EXPECT_LT(heard[3], heard[2]);
  EXPECT_GT(heard[3], 0);
  for (int16_t v : heard) EXPECT_LE(std::abs(v), Mixer::kCeiling);
}

TEST_F(MixerTest, LoopingSoundWrapsSampleExactlyAcrossPasses) {
  const SoundHandle s = Load({1, 2, 3, 4, 5, 6, 7}, 1);
  const Channel c = Start(s);
  std::vector<int16_t> heard;
  for (size_t frames : {3u, 7u, 1u, 2500u, 1024u, 11u}) {
    const std::vector<int16_t> part = Mix(frames);
    heard.insert(heard.end(), part.begin(), part.end());
  }
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], i % 7 + 1) << "frame " << i;
  EXPECT_TRUE(audio.ChannelPlaying(c));
  audio.PauseChannel(c);  // a paused loop goes on where it stopped
  Mix(5);
  audio.ResumeChannel(c);
  EXPECT_EQ(Mix(2), Samples({static_cast<int32_t>(heard.size() % 7 + 1),
                             static_cast<int32_t>((heard.size() + 1) % 7 + 1)}));
}

// A sound still being filled, with the frames there made known by hand: a channel plays as
// far as they go, waits there in silence (paused or not), and goes on from the very frame it
// waited at; a loop goes round only once every frame is there.
TEST_F(MixerTest, ASoundBeingFilledPlaysWhatIsThereAndWaitsWhereItEnds) {
  for (const bool loop : {false, true}) {
    auto s = std::make_shared<Sound>();
    s->channels = 1;
    s->loop = loop;
    for (int16_t v = 1; v <= 10; ++v) s->samples.push_back(v);
    s->frames = 10;
    const Channel c = Start(s);
    EXPECT_EQ(Mix(3), Samples({0, 0, 0})) << loop;  // nothing there: held at the first frame
    s->ready = 2;
    EXPECT_EQ(Mix(4), Samples({1, 2, 0, 0})) << loop;
    EXPECT_TRUE(audio.ChannelPlaying(c)) << loop;  // waiting, not ended
    audio.PauseChannel(c);
    s->ready = 6;
    EXPECT_EQ(Mix(2), Samples({0, 0})) << loop;
    audio.ResumeChannel(c);
    EXPECT_EQ(Mix(6), Samples({3, 4, 5, 6, 0, 0})) << loop;
    s->ready = 9;  // one frame short of the end: no way round yet
    EXPECT_EQ(Mix(5), Samples({7, 8, 9, 0, 0})) << loop;
    EXPECT_TRUE(audio.ChannelPlaying(c)) << loop;
    s->ready = 10;
    EXPECT_EQ(Mix(4), loop ? Samples({10, 1, 2, 3}) : Samples({10, 0, 0, 0})) << loop;
    EXPECT_EQ(audio.ChannelPlaying(c), loop);
    audio.StopChannel(c);
    Mix(1);
  }
}

// Frames made known in steps of every size, always ahead of the player, as the decoders fill
// the music: the output is sample for sample that of the whole sound, across the loop's join
// and a pause.
TEST_F(MixerTest, ASoundFilledAheadOfItsPlayerSoundsAsTheWholeOne) {
  std::vector<int32_t> values = Ramp(3000, -15000, 10);
  const SoundHandle whole = Load(values, 1);
  auto filling = std::make_shared<Sound>();
  filling->channels = 1;
  filling->loop = true;
  filling->samples = whole->samples;
  filling->frames = whole->frames;
  std::vector<int16_t> heard[2];
  for (int which = 0; which < 2; ++which) {
    const Channel c = Start(which == 0 ? whole : filling);
    size_t played = 0;
    for (const size_t frames : {1u, 7u, 64u, 1024u, 3u, 900u, 1100u, 2500u, 4000u}) {
      // Just enough, or a little more, before each pass.
      filling->ready = std::min<size_t>(filling->frames, played + frames + played % 5);
      if (frames == 3u) audio.PauseChannel(c);
      const std::vector<int16_t> part = Mix(frames);
      if (frames == 3u)
        audio.ResumeChannel(c);
      else
        played += frames;
      heard[which].insert(heard[which].end(), part.begin(), part.end());
    }
    audio.StopChannel(c);
    Mix(1);
  }
  EXPECT_TRUE(heard[0] == heard[1]);
  EXPECT_GT(heard[0].size(), 2 * whole->frames);  // round the loop twice
}

TEST_F(MixerTest, StopEndsForGoodAndNoHandleIsHandedOutTwice) {
  const SoundHandle s = Load({5, 5, 5, 5}, 1);
  const Channel c = Start(s);
  audio.StopChannel(c);
  EXPECT_FALSE(audio.ChannelPlaying(c));  // at once, before the mixer has seen it
  audio.ResumeChannel(c);
  audio.SetChannelVolume(c, 0.5f);
  EXPECT_EQ(Mix(2), Samples({0, 0}));
  EXPECT_FALSE(audio.ChannelPlaying(c));

  // Slots are reused many times over; the handles never are.
  std::set<Channel> seen{c};
  for (int round = 0; round < 3 * 4095; ++round) {
    const Channel next = Start(s);
    ASSERT_NE(next, 0u);
    ASSERT_TRUE(seen.insert(next).second) << "handle " << next << " handed out twice";
    ASSERT_FALSE(audio.ChannelPlaying(c));
    audio.StopChannel(next);
    if (round % 7 == 0) Mix(1);
  }
  EXPECT_EQ(audio.CueSound(nullptr), 0u);
  EXPECT_FALSE(audio.ChannelPlaying(0));
}

TEST_F(MixerTest, Holds4095ChannelsAtOnce) {
  const SoundHandle s = Load({1, 1, 1}, 1);
  std::set<Channel> channels;
  for (int i = 0; i < 4095; ++i) channels.insert(Start(s));
  EXPECT_EQ(channels.size(), 4095u);
  EXPECT_EQ(channels.count(0), 0u);
  EXPECT_EQ(audio.CueSound(s), 0u);  // every slot busy: no channel rather than a stolen one
  EXPECT_EQ(Mix(4), Samples({4095, 4095, 4095, 4095}));
  const Channel first = *channels.begin();
  audio.StopChannel(first);
  EXPECT_EQ(audio.CueSound(s), 0u);  // the slot is free only once the mixer has let go
  EXPECT_EQ(Mix(1), Samples({4094}));
  const Channel again = Start(s);
  EXPECT_NE(again, 0u);
  EXPECT_EQ(channels.count(again), 0u);
  EXPECT_EQ(Mix(1), Samples({4095}));
  for (Channel c : channels) EXPECT_EQ(audio.ChannelPlaying(c), c != first);
}

// Each sound keeps its own pitch: its length on the output follows from its own rate.
TEST(AudioConvert, SoundsPlayAtTheirOwnRateOnTheOutput) {
  ManualAudio audio(44100, 2);
  SoundStore sounds;
  for (uint32_t rate : {8000u, 11025u, 22100u, 44100u, 48000u}) {
    const int32_t frames = static_cast<int32_t>(rate / 10);  // 0.1 s
    const SoundHandle s = audio.LoadSound(
        sounds.store(), sounds.Add(WavBytes(rate, 1, 16, std::vector<int32_t>(frames, 8000))), 0);
    ASSERT_NE(s, nullptr) << rate;
    const Channel c = audio.CueSound(s);
    audio.ResumeChannel(c);
    size_t played = 0, loud = 0;
    std::vector<int16_t> out(2 * 512);
    for (int pass = 0; pass < 100 && audio.ChannelPlaying(c); ++pass) {
      audio.Mix(out);
      played += out.size() / 2;
      for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i], out[i + 1]);               // mono reaches both sides alike
        if (std::abs(out[i] - 8000) <= 400) ++loud;  // past the resampler's ringing
      }
    }
    EXPECT_FALSE(audio.ChannelPlaying(c));
    EXPECT_NEAR(static_cast<double>(loud), 4410.0, 30.0) << "rate " << rate;
    EXPECT_LE(played, 4410u + 512u);
  }
}

TEST(DecodeWav, ReadsEightBitUnsignedAndSixteenBitSigned) {
  const auto eight = DecodeWav(WavBytes(8000, 1, 8, {0, 128, 255, 64}));
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(eight->rate, 8000);
  EXPECT_EQ(eight->channels, 1);
  EXPECT_EQ(eight->samples, Samples({-32768, 0, 32512, -16384}));

  const auto stereo = DecodeWav(WavBytes(22100, 2, 16, {-32768, 32767, 1, -1}));
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(stereo->rate, 22100);
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_EQ(stereo->frames(), 2);
  EXPECT_EQ(stereo->samples, Samples({-32768, 32767, 1, -1}));

  // Chunks before and after the samples are passed over (an odd one with its pad byte).
  std::vector<uint8_t> extra = WavBytes(8000, 1, 16, {7, 8});
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  extra.insert(extra.begin() + 12, list.begin(), list.end());
  extra.insert(extra.end(), list.begin(), list.end());
  const auto with_extra = DecodeWav(extra);
  ASSERT_NE(with_extra, nullptr);
  EXPECT_EQ(with_extra->samples, Samples({7, 8}));
}

TEST(DecodeWav, EveryCutOfAFileGivesNoSound) {
  const std::vector<uint8_t> whole = WavBytes(11025, 1, 16, Ramp(40, -20, 1));
  ASSERT_NE(DecodeWav(whole), nullptr);
  for (size_t size = 0; size < whole.size(); ++size)
    EXPECT_EQ(DecodeWav(std::span(whole).first(size)), nullptr) << "cut at " << size;
}

TEST(DecodeWav, RefusesWhatItCannotPlay) {
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  };
  const std::vector<int32_t> some = {1, 2, 3, 4};
  const Case cases[] = {
      {"not RIFF", 0, {'R', 'I', 'F', 'X'}},
      {"not WAVE", 8, {'A', 'V', 'I', ' '}},
      {"float samples", 20, {3, 0}},
      {"three channels", 22, {3, 0}},
      {"no sample rate", 24, {0, 0, 0, 0}},
      {"a rate of 1 Hz", 24, {1, 0, 0, 0}},
      {"block size not the frame size", 32, {4, 0}},
      {"24-bit samples", 34, {24, 0}},
      {"the format chunk too short", 16, {12, 0, 0, 0}},
      {"samples before the format", 12, {'d', 'a', 't', 'a'}},
      {"a data chunk longer than the file", 40, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"no samples", 40, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = WavBytes(8000, 1, 16, some);
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.at));
    EXPECT_EQ(DecodeWav(bytes), nullptr) << c.what;
  }
}

TEST(DecodeOgg, RefusesWhatIsNotAWholeStream) {
  EXPECT_EQ(DecodeOgg({}), nullptr);
  EXPECT_EQ(DecodeOgg(WavBytes(8000, 1, 16, {1, 2})), nullptr);
  const std::vector<uint8_t> garbage(5000, 0x4F);
  EXPECT_EQ(DecodeOgg(garbage), nullptr);
}

TEST(DecodeOgg, TheMusicDecodesWholeAndEveryDamageGivesNoSound) {
  const std::span<const uint8_t> music = Embedded("music/thefly.ogg");
  ASSERT_FALSE(music.empty());
  const auto pcm = DecodeOgg(music);
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(pcm->rate, 44100);
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_EQ(pcm->frames(), 10010880);

  const std::string_view text(reinterpret_cast<const char*>(music.data()), music.size());
  const size_t last_page = text.rfind("OggS");
  ASSERT_NE(last_page, std::string_view::npos);
  for (size_t cut :
       {size_t{0}, size_t{58}, size_t{4000}, music.size() / 2, last_page, music.size() - 1}) {
    EXPECT_EQ(DecodeOgg(music.first(cut)), nullptr) << "cut at " << cut;
  }
  std::vector<uint8_t> damaged(music.begin(), music.end());
  damaged[damaged.size() / 2] ^= 0x5A;
  EXPECT_EQ(DecodeOgg(damaged), nullptr) << "one byte changed";
}

TEST(DecodeOgg, PiecesDecodedSideBySideGiveTheSameSamplesAsOneDecode) {
  const std::span<const uint8_t> music = Embedded("music/thefly.ogg");
  const auto whole = DecodeOgg(music, 1);
  ASSERT_NE(whole, nullptr);
  for (int32_t threads : {2, 3, 8}) {
    const auto pieces = DecodeOgg(music, threads);
    ASSERT_NE(pieces, nullptr) << threads;
    EXPECT_TRUE(pieces->samples == whole->samples) << threads << " pieces";
  }
  // Filled in place with its last frames decoded early (as a loop converted at another rate
  // wants them), whether this thread has them or a worker does: the same samples, all known.
  const std::optional<OggFormat> format = ReadOgg(music);
  ASSERT_TRUE(format && format->sized);
  for (int32_t threads : {1, 3}) {
    std::atomic<size_t> run{0};
    Progress progress(format->frames, &run);
    std::vector<int16_t> samples(whole->samples.size());
    EXPECT_TRUE(DecodeOggInto(music, *format, samples, &progress, threads, 1 << 15)) << threads;
    EXPECT_TRUE(samples == whole->samples) << threads << " threads, the tail early";
    EXPECT_EQ(run.load(), static_cast<size_t>(format->frames)) << threads;
  }
}

// Pieces filled in any order: the run from the first frame counts only what joins on to it,
// a wait for a stretch is over once every piece it touches has it, and a failure lets go of
// whoever waits for what will never come.
TEST(AudioProgress, TheRunFromTheStartAndStretchesOfPiecesFilledInAnyOrder) {
  std::atomic<size_t> run{0};
  Progress p(100, &run);
  const int64_t starts[] = {0, 40, 70};
  p.Split(starts);
  p.Filled(1, 70);  // the second piece whole, before any of the first
  p.Filled(2, 80);
  EXPECT_EQ(run.load(), 0u);
  EXPECT_TRUE(p.Wait(40, 80));
  EXPECT_TRUE(p.Wait(50, 50));  // nothing asked
  p.Filled(0, 25);
  EXPECT_EQ(run.load(), 25u);
  p.Filled(0, 40);
  EXPECT_EQ(run.load(), 80u);  // on through the second piece into the third
  EXPECT_TRUE(p.Wait(0, 80));
  p.Filled(2, 100);
  EXPECT_EQ(p.Run(), 100);
  EXPECT_EQ(run.load(), 100u);

  Progress broken(100);
  broken.Split(starts);
  broken.Filled(0, 40);
  std::thread failing([&] { broken.Fail(); });
  EXPECT_FALSE(broken.Wait(30, 50));  // let go by the failure, not held for ever
  failing.join();
  EXPECT_TRUE(broken.Wait(0, 40));
}

// The music as the game takes it, handed out before it is decoded and filled while it could
// already play: once filled, the same samples as the music loaded whole, decoded straight
// into place at the output's own rate and converted as it comes at another (a loop, whose
// first frames need its last; a single play, brought to mono as well).
TEST(AudioLoad, TheMusicFilledAsItPlaysHoldsTheSamplesOfTheWholeOne) {
  AssetStore store;
  for (const EmbeddedAsset& a : EmbeddedAssets()) store.Register(a.path, a.data, a.size);
  struct Case {
    int32_t rate, channels, flags;
  };
  for (const Case k : {Case{44100, 2, 1}, Case{48000, 2, 1}, Case{32000, 1, 0}}) {
    ManualAudio audio(k.rate, k.channels);
    const SoundHandle whole = audio.LoadSound(store, "incbin::music/thefly.ogg", k.flags);
    ASSERT_NE(whole, nullptr) << k.rate;
    ASSERT_EQ(whole->ready.load(), whole->frames) << k.rate;
    audio.PreloadSound(store, "incbin::music/thefly.ogg", k.flags);
    const SoundHandle filled = audio.LoadSound(store, "incbin::music/thefly.ogg", k.flags);
    ASSERT_NE(filled, nullptr) << k.rate;
    ASSERT_EQ(filled->frames, whole->frames) << k.rate;
    while (filled->ready.load(std::memory_order_acquire) < filled->frames)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(filled->samples == whole->samples) << k.rate;
  }
}

// Frames a sound lasts on the mixer: one frame a pass until its channel ends.
size_t PlayedFrames(ManualAudio& audio, const SoundHandle& sound) {
  const Channel c = audio.CueSound(sound);
  audio.ResumeChannel(c);
  std::vector<int16_t> frame(2);
  size_t frames = 0;
  for (; audio.ChannelPlaying(c) && frames < 10'000'000; ++frames) audio.Mix(frame);
  return frames;
}

TEST(SoundCatalogue, EveryEffectHasItsFormatAndLength) {
  ManualAudio audio(44100, 2);
  AssetStore store;
  for (const EmbeddedAsset& a : EmbeddedAssets()) store.Register(a.path, a.data, a.size);
  struct Entry {
    const char* path;
    int32_t bits;
    int32_t rate;
    int64_t frames;
  };
  const Entry catalogue[] = {
      {"sfx/Fire.wav", 16, 11025, 5266},           {"sfx/ShipExplosion.wav", 8, 8000, 7312},
      {"sfx/AlienExplosion.wav", 16, 11025, 4749}, {"sfx/Life.wav", 8, 8000, 6484},
      {"sfx/PowerUp.wav", 16, 11025, 22490},       {"sfx/PowerDown.wav", 8, 8000, 3642},
      {"sfx/Bonus.wav", 16, 22100, 34560},
  };
  for (const Entry& e : catalogue) {
    const std::span<const uint8_t> bytes = Embedded(e.path);
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(bytes[34], e.bits) << e.path;
    const auto pcm = DecodeWav(bytes);
    ASSERT_NE(pcm, nullptr) << e.path;
    EXPECT_EQ(pcm->channels, 1) << e.path;
    EXPECT_EQ(pcm->rate, e.rate) << e.path;
    EXPECT_EQ(pcm->frames(), e.frames) << e.path;
    // At its own pitch on the output: as long at 44100 Hz as at its own rate.
    const SoundHandle s = audio.LoadSound(store, std::string("incbin::") + e.path, 0);
    ASSERT_NE(s, nullptr) << e.path;
    EXPECT_EQ(PlayedFrames(audio, s), (e.frames * 44100 + e.rate / 2) / e.rate) << e.path;
  }
}

TEST(AudioLoad, PreloadedSoundIsTakenByItsLoad) {
  ManualAudio audio(8000, 1);
  SoundStore sounds;
  const std::string good = sounds.Add(WavBytes(8000, 1, 16, {9, 8, 7}));
  std::vector<uint8_t> cut = WavBytes(8000, 1, 16, {9, 8, 7});
  cut.pop_back();
  const std::string broken = sounds.Add(cut);
  audio.PreloadSound(sounds.store(), good, 0);
  audio.PreloadSound(sounds.store(), broken, 0);
  audio.PreloadSound(sounds.store(), sounds.Add(WavBytes(8000, 1, 16, {1})), 0);  // never taken
  EXPECT_EQ(audio.LoadSound(sounds.store(), broken, 0), nullptr);
  const SoundHandle s = audio.LoadSound(sounds.store(), good, 1);
  ASSERT_NE(s, nullptr);
  audio.ResumeChannel(audio.CueSound(s));
  std::vector<int16_t> out(4);
  audio.Mix(out);
  EXPECT_EQ(out, Samples({9, 8, 7, 9}));  // the flags of the load apply: it loops
  // A second load of the path decodes afresh.
  EXPECT_NE(audio.LoadSound(sounds.store(), good, 0), nullptr);
  EXPECT_EQ(audio.LoadSound(sounds.store(), "incbin::test/missing", 0), nullptr);
  EXPECT_EQ(audio.LoadSound(sounds.store(), "/nonexistent/krellix/Fire.wav", 0), nullptr);
}

TEST(AudioLoad, SoundsAreReadFromDiskOutsideTheStore) {
  TempFolder dir;
  dir.Write("beep.wav", AsString(WavBytes(8000, 1, 8, {200, 56})));
  ManualAudio audio(8000, 1);
  const SoundHandle s = audio.LoadSound(AssetStore{}, dir.File("beep.wav"), 0);
  ASSERT_NE(s, nullptr);
  audio.ResumeChannel(audio.CueSound(s));
  std::vector<int16_t> out(3);
  audio.Mix(out);
  EXPECT_EQ(out, Samples({72 * 256, -72 * 256, 0}));
}

TEST(AudioSilent, LoadsAndChecksButNothingPlays) {
  SilentAudio audio;
  EXPECT_TRUE(audio.silent());
  SoundStore sounds;
  const SoundHandle s = audio.LoadSound(sounds.store(), sounds.Add(WavBytes(8000, 1, 16, {1})), 1);
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> cut = WavBytes(8000, 1, 16, {1, 2});
  cut.resize(cut.size() - 1);
  EXPECT_EQ(audio.LoadSound(sounds.store(), sounds.Add(cut), 0), nullptr);
  const Channel a = audio.CueSound(s), b = audio.CueSound(s);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  audio.SetChannelVolume(a, 0.5f);
  audio.ResumeChannel(a);
  EXPECT_FALSE(audio.ChannelPlaying(a));
  audio.PauseChannel(a);
  audio.StopChannel(b);
  EXPECT_FALSE(audio.ChannelPlaying(b));
}

// The power of each bin of a Blackman-Harris-windowed stretch of `samples` (a power of two).
std::vector<double> PowerSpectrum(std::span<const int16_t> samples) {
  const size_t n = samples.size();
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
    const double w =
        0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    a[i] = samples[i] * w;
  }
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (size_t j = 0; j < len / 2; ++j, w *= step) {
        const std::complex<double> u = a[i + j], v = a[i + j + len / 2] * w;
        a[i + j] = u + v;
        a[i + j + len / 2] = u - v;
      }
    }
  }
  std::vector<double> power(n / 2);
  for (size_t k = 0; k < n / 2; ++k) power[k] = std::norm(a[k]);
  return power;
}

std::vector<int32_t> Sine(int32_t rate, int32_t frames, double hertz, double amplitude) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < frames; ++i)
    out.push_back(static_cast<int32_t>(
        std::lround(amplitude * std::sin(2.0 * std::numbers::pi * hertz * i / rate))));
  return out;
}

double Db(double powerRatio) { return 10.0 * std::log10(powerRatio); }

TEST_F(MixerAt44100Test, APileUpOfHeldTonesIsLouderButNotDistorted) {
  // A tone that fills its bins exactly, at two thirds of full scale: alone it passes the
  // master stage untouched; three of it would clip hard without the limiter.
  const double hertz = 44100.0 * 40 / 8192;
  const std::vector<int32_t> tone = Sine(44100, 44100, hertz, 20000);
  SoundHandle s = audio.LoadSound(sounds.store(), sounds.Add(WavBytes(44100, 1, 16, tone)), 0);
  ASSERT_NE(s, nullptr);
  Start(s);
  const std::vector<int16_t> alone = Mix(44100);
  for (size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(alone[i], tone[i]) << "frame " << i;

  for (int i = 0; i < 3; ++i) Start(s);
  Mix(22050);  // past the first peaks
  const std::vector<int16_t> pile = Mix(8192);
  const auto [lo, hi] = std::minmax_element(pile.begin(), pile.end());
  EXPECT_GT(*hi, 30000);
  EXPECT_LT(*lo, -30000);
  EXPECT_LE(std::max<int32_t>(*hi, -*lo), Mixer::kCeiling);
  const std::vector<double> power = PowerSpectrum(pile);
  double tonePower = 0.0, rest = 0.0;
  for (size_t k = 0; k < power.size(); ++k) (k >= 36 && k <= 44 ? tonePower : rest) += power[k];
  EXPECT_LT(Db(rest / tonePower), -50.0) << "everything but the tone";
}

// After a loud moment the limiter lets go completely: a quiet tone that goes on under a short
// pile-up is heard sample for sample as the plain sum again within a second or so, and for
// good (at the output's rate, where the way back to 1 is slowest per frame).
TEST_F(MixerAt44100Test, AfterAPeakTheOutputIsThePlainSumAgain) {
  const double hertz = 44100.0 * 40 / 8192;
  const SoundHandle tone = audio.LoadSound(
      sounds.store(), sounds.Add(WavBytes(44100, 1, 16, Sine(44100, 4410, hertz, 12000))), 1);
  const SoundHandle burst = audio.LoadSound(
      sounds.store(), sounds.Add(WavBytes(44100, 1, 16, Sine(44100, 441, hertz, 30000))), 0);
  ASSERT_NE(tone, nullptr);
  ASSERT_NE(burst, nullptr);
  Start(tone);
  for (int i = 0; i < 3; ++i) Start(burst);
  std::vector<int16_t> out(44100);
  std::vector<int32_t> sum(out.size());
  audio.Mix(out, sum);
  EXPECT_GT(*std::max_element(sum.begin(), sum.end()), Mixer::kCeiling) << "no peak to limit";
  EXPECT_NE(out, std::vector<int16_t>(sum.begin(), sum.end())) << "the peak was not limited";
  audio.Mix(out, sum);  // the way back
  for (int second = 0; second < 5; ++second) {
    audio.Mix(out, sum);
    size_t differ = 0;
    for (size_t i = 0; i < out.size(); ++i) differ += out[i] != sum[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << "samples off the plain sum in second " << second + 2;
  }
}

TEST(AudioConvert, A5kHzSineAt22100HzGainsNoImageAbove11kHzAt44100) {
  ManualAudio audio(44100, 1);
  SoundStore sounds;
  const SoundHandle s = audio.LoadSound(
      sounds.store(), sounds.Add(WavBytes(22100, 1, 16, Sine(22100, 44200, 5000, 16000))), 0);
  ASSERT_NE(s, nullptr);
  const Channel c = audio.CueSound(s);
  audio.ResumeChannel(c);
  std::vector<int16_t> out(88200);
  audio.Mix(out);
  const std::vector<double> power = PowerSpectrum(std::span(out).subspan(27000, 32768));
  const size_t band = 11000 * 32768 / 44100;
  const double sine = *std::max_element(power.begin(), power.begin() + static_cast<long>(band));
  const double image = *std::max_element(power.begin() + static_cast<long>(band), power.end());
  EXPECT_LT(Db(image / sine), -70.0);
  std::cout << "loudest component above 11 kHz: " << Db(image / sine) << " dB\n";
}

// The music looped on an output at another rate: exactly as long as it should be, its end
// runs into its start as smoothly as any frame into the next.
TEST(AudioConvert, TheMusicLoopsWithoutAGapAtEveryOutputRate) {
  AssetStore store;
  for (const EmbeddedAsset& a : EmbeddedAssets()) store.Register(a.path, a.data, a.size);
  for (const int32_t rate : {48000, 32000, 96000}) {
    ManualAudio audio(rate, 2);
    const SoundHandle music = audio.LoadSound(store, "incbin::music/thefly.ogg", 1);
    ASSERT_NE(music, nullptr) << rate;
    const size_t frames = (size_t{10010880} * static_cast<size_t>(rate) + 22050) / 44100;
    const Channel c = audio.CueSound(music);
    audio.SetChannelVolume(c, 0.7f);  // as the game plays it: always within the knee
    audio.ResumeChannel(c);
    // Once through, and 4096 frames into the second time.
    std::vector<int16_t> out((frames + 4096) * 2);
    audio.Mix(out);
    constexpr size_t kAround = 4096;
    for (size_t i = 0; i < 2 * kAround; ++i)
      ASSERT_EQ(out[i], out[2 * frames + i])
          << rate << " Hz: the loop is not " << frames << " frames long";
    // No silence before the join, and no step across it larger than those around it.
    auto step = [&](size_t frame, size_t side) {
      return std::abs(out[2 * frame + side] - out[2 * (frame - 1) + side]);
    };
    int32_t tail = 0, around = 0, join = 0;
    for (size_t f = frames - 64; f < frames; ++f)
      tail = std::max<int32_t>(tail, std::abs(out[2 * f]));
    for (size_t side = 0; side < 2; ++side) {
      join = std::max(join, step(frames, side));
      for (size_t f = frames - kAround; f < frames + kAround; ++f)
        if (f != frames) around = std::max(around, step(f, side));
    }
    EXPECT_GT(tail, 0) << rate << " Hz: the last frames are silent";
    EXPECT_LE(join, around) << rate << " Hz";
    std::cout << rate << " Hz: " << frames << " frames, step across the join " << join
              << ", largest step around it " << around << "\n";
  }
}

}  // namespace
}  // namespace platform
