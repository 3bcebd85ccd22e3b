// "scores" as any bytes, read through the game as at start-up: every row must match the lines
// and numbers worked out here by another road, and the table written back must be the 20
// CR LF lines of its canonical form and read back unchanged.
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/saved_files.h"
#include "fuzz_check.h"
#include "support/test_world.h"

namespace {

constexpr size_t kLines = 20;

// LF or NUL ends a line, CR is dropped wherever it stands, and past the end lines are empty.
std::vector<std::string> LinesOf(std::string_view bytes) {
  std::vector<std::string> lines(kLines);
  size_t at = 0;
  for (size_t n = 0; n < kLines && at < bytes.size(); ++n) {
    const size_t end = std::min(bytes.find('\n', at), bytes.find('\0', at));
    for (char c : bytes.substr(at, end - at))
      if (c != '\r') lines[n].push_back(c);
    at = end == std::string_view::npos ? bytes.size() : end + 1;
  }
  return lines;
}

// The run of digits folded into 32 bits chunk by chunk through std::from_chars. Lines whose
// leading blanks include control characters other than the usual white space are left out:
// whether those count as white space is not something a player's file relies on.
std::optional<int32_t> ValueOf(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t\v\f\r");
  if (start == std::string_view::npos) return 0;
  line.remove_prefix(start);
  if (static_cast<unsigned char>(line[0]) < ' ') return std::nullopt;
  bool negative = false;
  if (line[0] == '+' || line[0] == '-') {
    negative = line[0] == '-';
    line.remove_prefix(1);
  }
  int base = 10;
  if (!line.empty() && (line[0] == '$' || line[0] == '%')) {
    base = line[0] == '$' ? 16 : 2;
    line.remove_prefix(1);
  }
  const std::string_view digits = base == 16  ? "0123456789abcdefABCDEF"
                                  : base == 2 ? "01"
                                              : "0123456789";
  line = line.substr(0, line.find_first_not_of(digits));
  const size_t chunk = base == 16 ? 8 : base == 2 ? 32 : 9;
  uint32_t value = 0;
  for (size_t at = 0; at < line.size(); at += chunk) {
    const std::string_view part = line.substr(at, chunk);
    uint64_t partValue = 0;
    std::from_chars(part.data(), part.data() + part.size(), partValue, base);
    uint32_t weight = 1;
    for (size_t k = 0; k < part.size(); ++k) weight *= static_cast<uint32_t>(base);
    value = value * weight + static_cast<uint32_t>(partValue);
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

void CheckValue(std::string_view line) {
  const int32_t value = ScoreLineValue(line);
  if (const auto expected = ValueOf(line)) FUZZ_CHECK(value == *expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One platform for the whole run; each input only replaces the file in its folder.
  static TestWorld world;
  Game& g = world.g;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckValue(bytes);

  world.folder.Write("scores", std::string(bytes));
  ReadScores(g);
  const std::vector<std::string> lines = LinesOf(bytes);
  for (size_t i = 0; i < g.hiScores.size(); ++i) {
    FUZZ_CHECK(g.hiNames[i] == lines[2 * i + 1]);
    FUZZ_CHECK(g.hiScores[i] == ScoreLineValue(lines[2 * i]));
    CheckValue(lines[2 * i]);
  }

  const auto scores = g.hiScores;
  const auto names = g.hiNames;
  WriteScores(g);
  std::string canonical;
  for (size_t i = 0; i < scores.size(); ++i)
    canonical += std::to_string(scores[i]) + "\r\n" + names[i] + "\r\n";
  FUZZ_CHECK(world.folder.Read("scores") == canonical);
  g.hiScores.fill(-1);
  for (std::string& name : g.hiNames) name = "?";
  ReadScores(g);
  FUZZ_CHECK(g.hiScores == scores);
  FUZZ_CHECK(g.hiNames == names);
  return 0;
}
