// The conformance cases of the saved files (cases.txt, runner "files"), through the game's own
// reading and writing over the system's files: the same source in the Linux suite and, under
// wine, in the Windows build's test program. The browser's runner checks the same cases in its
// page (scripts/ports/web/e2e/conformance.mjs).
//
// A case here is a line of the table and a test named after it that begins with
// CONFORMANCE_CASE, which skips it, with the table's reason, where the system cannot have it.
#include <gtest/gtest.h>

#include <string>

#include "conformance/table.h"
#include "devices/saved_files.h"
#include "support/test_world.h"

namespace {

TEST(Conformance, saved_bytes_exact) {
  CONFORMANCE_CASE("saved_bytes_exact");
  TestWorld w;
  ReadConfig(w.g);
  ReadScores(w.g);
  w.g.musicOn = 0;
  WriteScores(w.g);
  WriteConfig(w.g);
  EXPECT_EQ(w.folder.Read("config"), std::string(8, '\0'));
  std::string scores;
  for (int i = 0; i < 10; ++i) scores += std::to_string(1000000 - 100000 * i) + "\r\nZELMARK\r\n";
  EXPECT_EQ(w.folder.Read("scores"), scores);
}

}  // namespace
