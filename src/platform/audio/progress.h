// How far a buffer of frames is filled, when several threads fill it in pieces side by side.
// The frames filled from the first one on are published as one count, for a reader (the audio
// thread) that plays them as they come and never waits; a thread that needs some stretch of
// them (the converter) can wait for it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

class Progress {
 public:
  // `frames` in one piece; `run`, when given, is where the frames filled from the first on are
  // published (with release ordering, after the samples they count).
  explicit Progress(int64_t frames, std::atomic<size_t>* run = nullptr);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // New pieces starting at these frames (the first at 0, rising), before any is filled.
  void Split(std::span<const int64_t> starts);
  // Piece `piece` holds its frames up to `to`.
  void Filled(size_t piece, int64_t to);
  // Nothing more will be filled: whoever waits is let go.
  void Fail();
  // Until every frame of [from, to) is filled; false when it never will be.
  bool Wait(int64_t from, int64_t to);
  // The frames filled from the first on.
  int64_t Run();

 private:
  bool Holds(int64_t from, int64_t to) const;
  int64_t RunLocked() const;

  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t frames_;
  std::vector<int64_t> starts_{0};
  std::vector<int64_t> filled_{0};  // the frame each piece is filled up to
  bool failed_ = false;
  std::atomic<size_t>* run_;
};

}  // namespace platform
