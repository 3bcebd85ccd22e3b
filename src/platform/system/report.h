// What the program tells a test that watches it from outside, and nobody else: with
// KRELLIX_REPORT naming a file in the environment, lines are added to that file as things
// happen (the display's "paths <drawing> <window>" once it is open, a "refused <what>: <why>"
// for a way of showing it could not use, "frame <n>" after each frame). Without it, nothing
// is written and nothing is kept.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace platform {

class Report {
 public:
  Report();  // reads KRELLIX_REPORT
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  bool On() const { return file_ != nullptr; }
  // One line, written out at once (a line break is added).
  void Line(std::string_view line);
  // One more frame gone by: "frame <count>".
  void Frame();

 private:
  std::FILE* file_ = nullptr;
  int64_t frames_ = 0;
};

}  // namespace platform
