/*
 * Appends each line to the file and flushes it; a path that fails to open silences the report like
 * an unset one.
 */
#include "platform/system/report.h"

#include <cstdlib>
#include <string>

namespace platform {

Report::Report() {
  const char* path = std::getenv("KRELLIX_REPORT");
  if (path != nullptr && *path != 0) file_ = std::fopen(path, "a");
}

Report::~Report() {
  if (file_ != nullptr) std::fclose(file_);
}

void Report::Line(std::string_view line) {
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void Report::Frame() {
  // Counts before printing, so the first line is "frame 1".
  if (file_ != nullptr) Line("frame " + std::to_string(++frames_));
}

}  // namespace platform
