// A sound brought once, at load, to the output's rate and channel count with libsamplerate's
// sinc converter of medium quality: its images lie under the 16-bit noise floor like those
// of the best one, in a quarter of the time. The result has exactly round(frames x out / in)
// frames. The converter sees the sound as it will be heard: a looping sound runs from its end into
// its start (and its start follows its end), a sound played once has silence on both sides, so the
// loop join is as smooth as any other step and nothing is padded or lost. Long sounds are converted
// in pieces side by side; every piece starts on a frame where both rates meet exactly.
#include "platform/audio/convert.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/audio/progress.h"
#include "platform/system/worker.h"

namespace platform {
namespace {

// Input frames on either side of a piece that the converter reads but that give no output of
// the piece: more than the filter reaches at any ratio the sounds come in.
constexpr int64_t kContextFrames = 4096;
// A loop's first piece starts fewer than kContextFrames + inStep frames early, inStep at most
// 4 x kContextFrames.
static_assert(5 * kContextFrames <= kLoopLeadIn);
constexpr int64_t kFramesPerPiece = 1 << 19;  // output frames; shorter sounds take one piece
constexpr size_t kChunkFrames = 8192;         // input frames handed to the converter at a time

struct Job {
  const Pcm* pcm = nullptr;
  bool loop = false;
  int32_t outRate = 0;
  int32_t outChannels = 0;
  int64_t inStep = 1, outStep = 1;  // the smallest steps at which both rates meet
  int64_t outFrames = 0;
  int16_t* out = nullptr;
  Progress* decoded = nullptr;    // null: every input frame is there
  Progress* converted = nullptr;  // where the output frames are made known, when given
};

// Until the input frames [from, to) of the endless signal are decoded: the sound's own frames
// among them, wrapped round for a loop.
bool WaitForInput(const Job& job, int64_t from, int64_t to) {
  if (!job.decoded) return true;
  const int64_t frames = job.pcm->frames();
  if (!job.loop) return job.decoded->Wait(std::max<int64_t>(from, 0), std::min(to, frames));
  if (to - from >= frames) return job.decoded->Wait(0, frames);
  const int64_t at = (from % frames + frames) % frames;
  if (at + (to - from) <= frames) return job.decoded->Wait(at, at + (to - from));
  return job.decoded->Wait(at, frames) && job.decoded->Wait(0, at + (to - from) - frames);
}

// The input frame `at` of the endless signal the converter reads, into `into` (the sound's
// channels): the sound itself, repeated for a loop, silence around a single play.
void InputFrame(const Job& job, int64_t at, float* into) {
  const Pcm& pcm = *job.pcm;
  const int64_t frames = pcm.frames();
  const auto ch = static_cast<size_t>(pcm.channels);
  if (job.loop) {
    at %= frames;
    if (at < 0) at += frames;
  } else if (at < 0 || at >= frames) {
    std::fill(into, into + ch, 0.0f);
    return;
  }
  const int16_t* s = pcm.samples.data() + static_cast<size_t>(at) * ch;
  for (size_t c = 0; c < ch; ++c) into[c] = static_cast<float>(s[c]) / 32768.0f;
}

// Writes converted frames (the sound's channels) as output frames (the output's channels).
void Store(const Job& job, const float* in, int64_t frames, int16_t* out) {
  const auto inCh = static_cast<size_t>(job.pcm->channels);
  const auto outCh = static_cast<size_t>(job.outChannels);
  auto sample = [](float v) {
    return static_cast<int16_t>(std::clamp(std::lrint(v * 32768.0f), -32768L, 32767L));
  };
  for (int64_t f = 0; f < frames; ++f, in += inCh, out += outCh) {
    if (outCh == 1 && inCh > 1) {
      float sum = 0.0f;
      for (size_t c = 0; c < inCh; ++c) sum += in[c];
      out[0] = sample(sum / static_cast<float>(inCh));
      continue;
    }
    for (size_t c = 0; c < outCh; ++c)
      out[c] = inCh == 1 ? sample(in[0]) : c < inCh ? sample(in[c]) : int16_t{0};
  }
}

// Output frames [from, to) of the job, its piece `piece`; `from` is a multiple of job.outStep.
bool ConvertPiece(const Job& job, size_t piece, int64_t from, int64_t to) {
  const int32_t ch = job.pcm->channels;
  const auto chs = static_cast<size_t>(ch);
  int error = 0;
  SRC_STATE* state = src_new(SRC_SINC_MEDIUM_QUALITY, ch, &error);
  if (!state) return false;
  const double ratio = static_cast<double>(job.outRate) / static_cast<double>(job.pcm->rate);
  // The converter starts a whole number of steps early, so that the output frame `from` falls
  // on one of its own output frames. Rates that meet only every few seconds (no sound of the
  // game) start at the sound's first frame instead.
  const int64_t contextSteps =
      job.inStep <= 4 * kContextFrames ? (kContextFrames + job.inStep - 1) / job.inStep : 0;
  const int64_t skip = contextSteps * job.outStep;  // output frames before `from`
  const int64_t first = from / job.outStep * job.inStep - contextSteps * job.inStep;
  const int64_t last =
      to * job.inStep / job.outStep + std::max(contextSteps * job.inStep, kContextFrames) + 1;

  std::vector<float> in(kChunkFrames * chs);
  std::vector<float> out((static_cast<size_t>(static_cast<double>(kChunkFrames) * ratio) + 64) *
                         chs);
  int64_t read = first, made = 0;  // made: output frames the converter gave for this piece
  bool ok = true;
  while (ok && made < skip + (to - from)) {
    Cooperate();
    const auto count = static_cast<long>(std::min<int64_t>(kChunkFrames, last - read));
    if (!WaitForInput(job, read, read + count)) {
      ok = false;
      break;
    }
    for (long f = 0; f < count; ++f)
      InputFrame(job, read + f, in.data() + static_cast<size_t>(f) * chs);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = count;
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size() / chs);
    data.src_ratio = ratio;
    data.end_of_input = read + count >= last ? 1 : 0;
    // The converter may take only part of the chunk when its output is full.
    long used = 0;
    do {
      data.data_in = in.data() + static_cast<size_t>(used) * chs;
      data.input_frames = count - used;
      if (src_process(state, &data) != 0) {
        ok = false;
        break;
      }
      used += data.input_frames_used;
      // Keep the frames of [from, to) among those just made.
      const int64_t gen = data.output_frames_gen;
      const int64_t lo = std::max<int64_t>(made, skip), hi = std::min(made + gen, skip + to - from);
      if (hi > lo) {
        Store(
            job, out.data() + static_cast<size_t>(lo - made) * chs, hi - lo,
            job.out + static_cast<size_t>(from + lo - skip) * static_cast<size_t>(job.outChannels));
        if (job.converted) job.converted->Filled(piece, from + hi - skip);
      }
      made += gen;
      if (gen == 0 && data.input_frames_used == 0) break;
    } while (used < count && made < skip + (to - from));
    read += count;
    if (data.end_of_input && ok && made < skip + (to - from) && data.output_frames_gen == 0)
      ok = false;  // the converter ran dry before the piece was whole
  }
  src_delete(state);
  return ok;
}

}  // namespace

int64_t ConvertedFrames(int64_t frames, int32_t from, int32_t to) {
  return (frames * to + from / 2) / from;
}

bool ConvertInto(const Pcm& pcm, Progress* decoded, int32_t rate, bool loop, Sound& sound,
                 Progress* converted) {
  const int64_t inFrames = pcm.frames();
  const int64_t common = std::gcd(int64_t{pcm.rate}, int64_t{rate});
  Job job;
  job.pcm = &pcm;
  job.loop = loop;
  job.outRate = rate;
  job.outChannels = sound.channels;
  job.inStep = pcm.rate / common;
  job.outStep = rate / common;
  job.outFrames = static_cast<int64_t>(sound.frames);
  job.out = sound.samples.data();
  job.decoded = decoded;
  job.converted = converted;
  const auto outCh = static_cast<size_t>(sound.channels);

  if (pcm.rate == rate) {
    std::vector<float> frame(static_cast<size_t>(pcm.channels));
    for (int64_t from = 0; from < inFrames; from += static_cast<int64_t>(kChunkFrames)) {
      Cooperate();
      const int64_t to = std::min(inFrames, from + static_cast<int64_t>(kChunkFrames));
      if (!WaitForInput(job, from, to)) return false;
      for (int64_t f = from; f < to; ++f) {
        InputFrame(job, f, frame.data());
        Store(job, frame.data(), 1, job.out + static_cast<size_t>(f) * outCh);
      }
      if (converted) converted->Filled(0, to);
    }
    return true;
  }
  // Piece boundaries on frames where the rates meet (one piece for rates that seldom do).
  const int64_t piece = job.inStep > 4 * kContextFrames
                            ? job.outFrames
                            : std::max<int64_t>(1, kFramesPerPiece / job.outStep) * job.outStep;
  std::vector<int64_t> starts;
  for (int64_t at = 0; at < job.outFrames; at += piece) starts.push_back(at);
  if (converted) converted->Split(starts);
  std::vector<char> ok(starts.size(), 0);
  auto run = [&](size_t i) {
    ok[i] = ConvertPiece(job, i, starts[i], std::min(job.outFrames, starts[i] + piece)) ? 1 : 0;
  };
  // Taken in order, so that the first frames come first.
  const auto pieces = static_cast<int32_t>(starts.size());
  WorkCrew crew(std::min<int32_t>(pieces, static_cast<int32_t>(HelperThreads())) - 1);
  crew.Run(pieces, [&](int32_t i, int32_t) { run(static_cast<size_t>(i)); });
  return std::find(ok.begin(), ok.end(), 0) == ok.end();
}

std::unique_ptr<Sound> ConvertSound(Pcm& pcm, int32_t rate, int32_t channels, bool loop) {
  if (pcm.frames() == 0 || rate <= 0 || channels <= 0) return nullptr;
  auto sound = std::make_unique<Sound>();
  sound->channels = channels;
  sound->loop = loop;
  if (pcm.rate == rate && pcm.channels == channels) {
    sound->samples = std::move(pcm.samples);
    sound->frames = sound->samples.size() / static_cast<size_t>(channels);
  } else {
    const int64_t frames = ConvertedFrames(pcm.frames(), pcm.rate, rate);
    if (frames == 0) return nullptr;
    sound->frames = static_cast<size_t>(frames);
    sound->samples.resize(sound->frames * static_cast<size_t>(channels));
    if (!ConvertInto(pcm, nullptr, rate, loop, *sound, nullptr)) return nullptr;
    std::vector<int16_t>().swap(pcm.samples);
  }
  sound->ready.store(sound->frames, std::memory_order_relaxed);
  return sound;
}

}  // namespace platform
