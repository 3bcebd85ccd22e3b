#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace {

// The inner loop of every pass, kept plain so that the compiler can vectorise it.
void AddScaled(int32_t* __restrict sum, const int16_t* __restrict samples, size_t count,
               int32_t volume) {
  for (size_t k = 0; k < count; ++k) sum[k] += (samples[k] * volume) >> 12;
}

// The gain that brings a frame whose loudest sample is `level` onto the knee's curve: the
// level itself up to the knee, then bending smoothly towards the ceiling.
float KneeGain(int32_t level) {
  if (level <= Mixer::kKnee) return 1.0f;
  constexpr float kRange = static_cast<float>(Mixer::kCeiling - Mixer::kKnee);
  const float over = static_cast<float>(level - Mixer::kKnee);
  return (static_cast<float>(Mixer::kKnee) + kRange * std::tanh(over / kRange)) /
         static_cast<float>(level);
}

// Below this distance from 1 the gain changes no 16-bit sample: it is 1.
constexpr float kUnity = 0.49f / 32768.0f;

}  // namespace

Mixer::Mixer(int32_t channels, int32_t rate)
    : channels_(channels),
      owned_(kSlots),
      shared_(std::make_unique<Shared[]>(kSlots)),
      sum_(kBlockFrames * static_cast<size_t>(channels)),
      attackStep_(1000.0f / static_cast<float>(std::max(rate, 1000))),  // 1 ms from 1 to 0
      release_(1.0f - std::exp(-10.0f / static_cast<float>(std::max(rate, 1000)))),
      holdFrames_(static_cast<size_t>(std::max(rate, 1000) / 50)),
      frameGain_(kBlockFrames + 1) {
  active_.reserve(kSlots);
}

// A handle picks its slot; a handle whose slot is still busy is skipped for good, so no
// handle ever names two sounds.
Channel Mixer::Cue(const SoundHandle& sound) {
  if (!sound || sound->channels != channels_) return 0;
  for (uint32_t tries = 0; tries < kSlots && next_ != 0; ++tries) {
    const Channel handle = next_++;
    const uint32_t slot = handle % kSlots;
    Owned& owned = owned_[slot];
    if (owned.handle != 0 && !Reclaim(owned, slot)) continue;
    owned.handle = handle;
    owned.sound = sound;
    Shared& shared = shared_[slot];
    shared.volume.store(4096, std::memory_order_relaxed);
    shared.want.store(kPaused, std::memory_order_relaxed);
    const uint32_t head = ring_head_.load(std::memory_order_relaxed);
    ring_[head % kRingSize] = {handle, sound.get()};
    ring_head_.store(head + 1, std::memory_order_release);
    return handle;
  }
  return 0;
}

bool Mixer::Reclaim(Owned& owned, uint32_t slot) {
  if (shared_[slot].done.load(std::memory_order_acquire) != owned.handle) return false;
  owned = Owned{};
  return true;
}

// The channel's slot while it is cued, playing or paused; null once it ended or was stopped.
Mixer::Owned* Mixer::Live(Channel channel) {
  if (channel == 0) return nullptr;
  const uint32_t slot = channel % kSlots;
  Owned& owned = owned_[slot];
  if (owned.handle != channel) return nullptr;
  if (Reclaim(owned, slot) || owned.stopped) return nullptr;
  return &owned;
}

void Mixer::SetVolume(Channel channel, int32_t volume) {
  if (Live(channel)) shared_[channel % kSlots].volume.store(volume, std::memory_order_relaxed);
}

void Mixer::Resume(Channel channel) {
  if (Live(channel)) shared_[channel % kSlots].want.store(kPlaying, std::memory_order_release);
}

void Mixer::Pause(Channel channel) {
  if (Live(channel)) shared_[channel % kSlots].want.store(kPaused, std::memory_order_release);
}

void Mixer::Stop(Channel channel) {
  if (Owned* owned = Live(channel)) {
    owned->stopped = true;
    shared_[channel % kSlots].want.store(kStopped, std::memory_order_release);
  }
}

bool Mixer::Playing(Channel channel) { return Live(channel) != nullptr; }

void Mixer::Mix(std::span<int16_t> out, std::span<int32_t> sum) {
  const size_t ch = static_cast<size_t>(channels_);
  const size_t whole = out.size() / ch * ch;
  for (size_t at = 0; at < whole; at += kBlockFrames * ch) {
    const size_t n = std::min(kBlockFrames * ch, whole - at);
    MixBlock(out.subspan(at, n), sum.empty() ? sum : sum.subspan(at, n));
  }
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(whole), out.end(), int16_t{0});
  if (!sum.empty()) std::fill(sum.begin() + static_cast<std::ptrdiff_t>(whole), sum.end(), 0);
}

void Mixer::MixBlock(std::span<int16_t> out, std::span<int32_t> sum) {
  for (const uint32_t head = ring_head_.load(std::memory_order_acquire); ring_tail_ != head;
       ++ring_tail_) {
    const CueRequest& cue = ring_[ring_tail_ % kRingSize];
    active_.push_back({cue.handle, cue.handle % kSlots, cue.sound, 0});
  }

  const size_t ch = static_cast<size_t>(channels_);
  const size_t frames = out.size() / ch;
  std::fill(sum_.begin(), sum_.begin() + static_cast<std::ptrdiff_t>(out.size()), 0);
  for (size_t i = 0; i < active_.size();) {
    Voice& voice = active_[i];
    const Shared& shared = shared_[voice.slot];
    const uint8_t want = shared.want.load(std::memory_order_acquire);
    if (want == kStopped) {
      Release(i);
      continue;
    }
    if (want == kPaused) {
      ++i;
      continue;
    }
    const int32_t volume = shared.volume.load(std::memory_order_relaxed);
    const Sound& sound = *voice.sound;
    const size_t ready = std::min(sound.frames, sound.ready.load(std::memory_order_acquire));
    // A looping sound goes on from its last frame to its first within the same pass. Short of
    // the frames that are there, the channel waits where it is.
    for (size_t done = 0; done < frames && voice.pos < ready;) {
      const size_t take = std::min(frames - done, ready - voice.pos);
      AddScaled(sum_.data() + done * ch, sound.samples.data() + voice.pos * ch, take * ch, volume);
      voice.pos += take;
      done += take;
      if (voice.pos == sound.frames && sound.loop) voice.pos = 0;
    }
    if (voice.pos >= sound.frames) {
      Release(i);  // the last frame of a sound that does not loop has been played
      continue;
    }
    ++i;
  }
  if (!sum.empty()) std::copy_n(sum_.begin(), sum.size(), sum.begin());
  Master(out);
}

void Mixer::Master(std::span<int16_t> out) {
  const size_t ch = static_cast<size_t>(channels_);
  const size_t frames = out.size() / ch;
  int32_t peak = 0;
  for (size_t k = 0; k < out.size(); ++k) peak = std::max(peak, std::abs(sum_[k]));
  if (dip_ == 0.0f && peak <= kKnee) {
    for (size_t k = 0; k < out.size(); ++k) out[k] = static_cast<int16_t>(sum_[k]);
    return;
  }
  // Backwards: the gain each frame needs, falling at most attackStep_ per frame ahead of
  // every peak of the pass, so a peak is met by a ramp rather than a step.
  std::vector<float>& g = frameGain_;
  g[frames] = 1.0f;
  for (size_t f = frames; f-- > 0;) {
    int32_t level = 0;
    for (size_t c = 0; c < ch; ++c) level = std::max(level, std::abs(sum_[f * ch + c]));
    g[f] = std::min(KneeGain(level), g[f + 1] + attackStep_);
  }
  // Forwards: never above what a frame needs, held after a peak, then back towards 1 slowly.
  // The way back is counted as the distance below 1, which keeps its precision all the way:
  // a gain just below 1 would stop moving long before the snap to 1.
  float dip = dip_;
  for (size_t f = 0; f < frames; ++f) {
    const float needed = 1.0f - g[f];
    if (needed >= dip) {
      dip = needed;
      held_ = holdFrames_;
    } else if (held_ > 0) {
      --held_;
    } else {
      dip = std::max(needed, dip * (1.0f - release_));
      if (dip < kUnity) dip = 0.0f;
    }
    const float gain = 1.0f - dip;
    for (size_t c = 0; c < ch; ++c) {
      const size_t k = f * ch + c;
      out[k] = dip == 0.0f ? static_cast<int16_t>(std::clamp<int32_t>(sum_[k], -32768, 32767))
                           : static_cast<int16_t>(std::clamp<long>(
                                 std::lrint(static_cast<float>(sum_[k]) * gain), -32767, 32767));
    }
  }
  dip_ = dip;
}

void Mixer::Release(size_t active_index) {
  const Voice voice = active_[active_index];
  active_[active_index] = active_.back();
  active_.pop_back();
  shared_[voice.slot].done.store(voice.handle, std::memory_order_release);
}

}  // namespace platform
