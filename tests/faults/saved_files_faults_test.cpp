// The saved files under faults from outside: a write cut off part-way (the file-size limit
// stands in for a full disk) and the program killed at any moment of a save. The save runs in
// a forked child, so that the limit and the kill hit the child alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "devices/saved_files.h"
#include "shell/high_scores.h"
#include "support/test_world.h"

namespace {

std::vector<std::string> Entries(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A table unlike the default one in every row and in its length.
void OtherTable(Game& g, const std::string& firstName = "") {
  for (int32_t i = 0; i < 10; ++i) {
    g.hiScores[i] = 77777 - 7 * i;
    g.hiNames[i] = i == 0 && !firstName.empty() ? firstName : std::string(i + 3, 'B');
  }
}

std::string FileOf(const Game& g) {
  std::string bytes;
  for (int32_t i = 0; i < 10; ++i)
    bytes += std::to_string(g.hiScores[i]) + "\r\n" + g.hiNames[i] + "\r\n";
  return bytes;
}

TEST(SavedFileFaults, AWriteCutOffPartWayLeavesTheOldFileWholeAndNoTemporaryBehind) {
  const std::string longName(100000, 'L');
  struct Case {
    const char* what;
    rlim_t limit;
    std::string firstName;
    bool scoresReplaced, configReplaced;
  };
  const Case cases[] = {
      {"4 bytes: both writes fail", 4, "", false, false},
      {"64 bytes: scores fails as it is closed, config fits", 64, "", false, true},
      {"6000 bytes: scores fails inside its long first name", 6000, longName, false, true},
      {"no limit: both are replaced", RLIM_INFINITY, longName, true, true},
  };
  const std::string oldScores = "1\r\nOLD\r\n2\r\nOLDER\r\n";
  const std::string oldConfig("\0\0\0\5\0\0\0\7", 8);
  for (const Case& c : cases) {
    TestWorld w;
    w.folder.Write("scores", oldScores);
    w.folder.Write("config", oldConfig);
    OtherTable(w.g, c.firstName);
    w.g.musicOn = 1;
    w.g.joypadEnable = 0;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (c.limit != RLIM_INFINITY) {
        const rlimit limit{c.limit, c.limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing us
      WriteScores(w.g);
      WriteConfig(w.g);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": status " << status;
    EXPECT_EQ(w.folder.Read("scores"), c.scoresReplaced ? FileOf(w.g) : oldScores) << c.what;
    EXPECT_EQ(w.folder.Read("config"),
              c.configReplaced ? std::string("\0\0\0\1\0\0\0\0", 8) : oldConfig)
        << c.what;
    EXPECT_EQ(Entries(w.folder), (std::vector<std::string>{"config", "scores"})) << c.what;
  }
}

TEST(SavedFileFaults, AKillAtAnyMomentOfASaveLeavesTheOldTableOrTheNewNeverAMix) {
  TestWorld w;
  DefaultHighScores(w.g);
  const std::string defaults = FileOf(w.g);
  OtherTable(w.g);
  const std::string other = FileOf(w.g);
  ASSERT_NE(defaults.size(), other.size());
  WriteScores(w.g);

  // The kills spread over a few saves' time, so that they land in every part of one.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) WriteScores(w.g);
  const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start) /
                       5;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int64_t> delay(0, 3 * perSave.count() + 300);

  int32_t sawDefaults = 0, sawOther = 0, insideASave = 0;
  for (int32_t round = 0; round < 200; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (bool flip = round % 2 == 0;; flip = !flip) {
        if (flip)
          DefaultHighScores(w.g);
        else
          OtherTable(w.g);
        WriteScores(w.g);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string now = w.folder.Read("scores");
    ASSERT_TRUE(now == defaults || now == other)
        << "after kill " << round << " the file holds " << now.size() << " bytes";
    (now == defaults ? sawDefaults : sawOther) += 1;
    // A kill inside a save leaves its temporary file; it hinders no later save.
    for (const std::string& name : Entries(w.folder)) {
      if (name == "scores") continue;
      insideASave += 1;
      std::filesystem::remove(w.folder.File(name));
    }
  }
  std::cout << "200 kills, one save taking " << perSave.count() << " us: " << insideASave
            << " inside a save, the old table " << sawDefaults << " times, the other " << sawOther
            << "\n";
  EXPECT_GT(insideASave, 0) << "no kill landed inside a save";
  EXPECT_GT(sawDefaults, 0);
  EXPECT_GT(sawOther, 0);
}

// The longest name that is read is written back unchanged.
TEST(SavedFileFaults, ANameAtTheBoundIsWrittenBackWhole) {
  TestWorld w;
  OtherTable(w.g, std::string(platform::kMostLineBytes, 'Q'));
  const std::string file = FileOf(w.g);
  w.folder.Write("scores", file);
  DefaultHighScores(w.g);
  ReadScores(w.g);
  WriteScores(w.g);
  EXPECT_EQ(w.folder.Read("scores"), file);
}

// Bytes this process has read from files so far; none where the system does not count them.
std::optional<uint64_t> BytesRead() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    uint64_t value = 0;
    io >> value;
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}

// A "scores" of several gigabytes (sparse: its hole costs no disk) is read only as far as the
// bound: start-up costs what a normal file does, and the save is the game's usual size.
TEST(SavedFileFaults, AMultiGigabyteScoresIsReadOnlyToTheBound) {
  struct Case {
    const char* what;
    size_t nameBytes;  // real bytes of row 0's name before the hole
    std::string next;  // what follows that name before the hole
  };
  const Case cases[] = {
      {"a long name, then a row", 100000, "\r\n6\r\nSECOND\r\n"},
      {"a name longer than the most a stream reads", 3 << 20, ""},
  };
  constexpr off_t kSize = off_t(5) << 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    w.folder.Write("scores", "7\r\n" + std::string(c.nameBytes, 'N') + c.next);
    ASSERT_EQ(truncate(w.folder.File("scores").c_str(), kSize), 0);
    const std::optional<uint64_t> before = BytesRead();
    ReadScores(w.g);
    const std::optional<uint64_t> after = BytesRead();
    if (before && after)
      EXPECT_LE(*after - *before, platform::kMostReadBytes + 4096) << "bytes read";
    EXPECT_EQ(w.g.hiScores[0], 7);
    EXPECT_EQ(w.g.hiNames[0], std::string(platform::kMostLineBytes, 'N'));
    EXPECT_EQ(w.g.hiNames[1], c.next.empty() ? "" : "SECOND");
    WriteScores(w.g);
    ASSERT_LT(std::filesystem::file_size(w.folder.File("scores")), 1u << 20);
    EXPECT_EQ(w.folder.Read("scores"), FileOf(w.g));
  }
}

}  // namespace
