// The saved files under faults from outside: a write cut off part-way by the file-size limit, a
// full disk, the program killed at any moment of a save, on every way a save can go, and a
// file of several gigabytes. The save runs in a forked child, so that the limit, the kill and
// the mounts hit the child alone.
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "devices/saved_files.h"
#include "shell/high_scores.h"
#include "support/child.h"
#include "support/full_disk.h"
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
  // Renamed into place, and written in place (a file with another name).
  for (const bool otherName : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(otherName ? "in place" : "renamed");
      TestWorld w;
      TempFolder elsewhere;
      w.folder.Write("scores", oldScores);
      w.folder.Write("config", oldConfig);
      if (otherName) {
        ASSERT_EQ(link(w.folder.File("scores").c_str(), elsewhere.File("scores").c_str()), 0);
        ASSERT_EQ(link(w.folder.File("config").c_str(), elsewhere.File("config").c_str()), 0);
      }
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

// A disk with no room left. The saving child puts the folder on a small file system of its
// own (a tmpfs in a mount namespace of its own) and fills it: a save that needs new room keeps
// the old table, and one written in place over the old file's own room takes the new one.
TEST(SavedFileFaults, AFullDiskLeavesTheOldTableOrTheNew) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  struct Case {
    const char* what;
    bool otherName;  // a hard link, so the save goes in place
    bool longer;     // the new table is longer than the old
    bool replaced;
  };
  const Case cases[] = {
      {"renamed: no room for the new file", false, false, false},
      {"in place, a longer table: no room for it", true, true, false},
      {"in place, a table no longer than the old: it fits the old room", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    const ChildEnd end = InChild(geteuid(), [&] {
      if (!MountSmallDisk(w.folder.path())) return 10;
      // Two tables: one page of the file system, and more.
      DefaultHighScores(w.g);
      const std::string shorter = FileOf(w.g);
      OtherTable(w.g, std::string(6000, 'L'));  // two pages of the tmpfs
      const std::string longer = FileOf(w.g);
      const std::string old = c.longer ? shorter : longer;
      w.folder.Write("scores", old);
      if (c.otherName && link(w.folder.File("scores").c_str(), w.folder.File("kept").c_str()) != 0)
        return 11;
      FillDisk(w.folder.File("filler"));
      if (!c.longer) DefaultHighScores(w.g);
      const std::string now = FileOf(w.g);
      WriteScores(w.g);
      const std::string saved = w.folder.Read("scores");
      if (saved != (c.replaced ? now : old)) return 12;
      if (w.folder.Exists(".scores.tmp")) return 13;
      return 0;
    });
    EXPECT_TRUE(end.ok()) << end.what();
  }
}

// Every way a save can go: renamed into place, or written where the file stands because it has
// another name, because the folder may not be written, or because it is a mount point of its
// own. Each prepares the folder around a saved "scores" and says where the table is to be
// read from; `enter` runs in the saving child before it saves.
struct SavePath {
  const char* what;
  bool inPlace;
  bool needsRoot;
  std::function<std::string(TestWorld&, const TempFolder& elsewhere)> prepare;
  std::function<bool(TestWorld&, const TempFolder& elsewhere)> enter;
};

bool BecomeNobody() {
  return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
         setresuid(kNobody, kNobody, kNobody) == 0;
}

const SavePath kSavePaths[] = {
    {"renamed into place", false, false,
     [](TestWorld& w, const TempFolder&) { return w.folder.File("scores"); },
     [](TestWorld&, const TempFolder&) { return true; }},
    {"a file with another name", true, false,
     [](TestWorld& w, const TempFolder& elsewhere) {
       link(w.folder.File("scores").c_str(), elsewhere.File("kept").c_str());
       return elsewhere.File("kept");
     },
     [](TestWorld&, const TempFolder&) { return true; }},
    {"a folder the player may not write", true, true,
     [](TestWorld& w, const TempFolder&) {
       chmod(w.folder.path().c_str(), 0755);
       chmod(w.folder.File("scores").c_str(), 0666);
       return w.folder.File("scores");
     },
     [](TestWorld&, const TempFolder&) { return BecomeNobody(); }},
    {"a mount point", true, true,
     [](TestWorld& w, const TempFolder& elsewhere) {
       std::filesystem::copy_file(w.folder.File("scores"), elsewhere.File("mounted"));
       return elsewhere.File("mounted");
     },
     [](TestWorld& w, const TempFolder& elsewhere) {
       return unshare(CLONE_NEWNS) == 0 &&
              mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              mount(elsewhere.File("mounted").c_str(), w.folder.File("scores").c_str(), nullptr,
                    MS_BIND, nullptr) == 0;
     }},
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SavedFileFaults, AKillAtAnyMomentOfASaveLeavesTheOldTableOrTheNewNeverAMix) {
  for (const SavePath& path : kSavePaths) {
    SCOPED_TRACE(path.what);
    if (path.needsRoot && geteuid() != 0) {
      std::cout << path.what << ": skipped, needs root\n";
      continue;
    }
    TestWorld w;
    TempFolder elsewhere;
    chmod(elsewhere.path().c_str(), 0755);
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
    const std::string file = path.prepare(w, elsewhere);
    // Written in place, the shorter table may still be followed by the longer one's tail
    // until the file is cut: the game reads only its 20 lines, so that is the new table.
    const std::string otherWithTail = other + defaults.substr(other.size());
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int64_t> delay(0, 3 * perSave.count() + 300);

    int32_t sawDefaults = 0, sawOther = 0, sawTail = 0, insideASave = 0;
    const int32_t rounds = path.inPlace ? 100 : 200;
    for (int32_t round = 0; round < rounds; ++round) {
      // The child says when it starts saving, so that the delay counts from there however long
      // a busy machine takes to run it at all.
      int started[2];
      ASSERT_EQ(pipe(started), 0);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(started[0]);
        if (!path.enter(w, elsewhere)) _exit(125);
        if (write(started[1], "s", 1) != 1) _exit(126);
        for (bool flip = round % 2 == 0;; flip = !flip) {
          if (flip)
            DefaultHighScores(w.g);
          else
            OtherTable(w.g);
          WriteScores(w.g);
        }
      }
      close(started[1]);
      char ready = 0;
      const bool saving = read(started[0], &ready, 1) == 1;
      close(started[0]);
      if (saving) std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child could not start: " << status;
      const std::string now = Slurp(file);
      const bool tail = path.inPlace && now == otherWithTail;
      ASSERT_TRUE(now == defaults || now == other || tail)
          << "after kill " << round << " the file holds " << now.size() << " bytes";
      (now == defaults ? sawDefaults : tail ? sawTail : sawOther) += 1;
      // A kill inside a save leaves its temporary file; it hinders no later save.
      for (const std::string& name : Entries(w.folder)) {
        if (name == "scores") continue;
        insideASave += 1;
        std::filesystem::remove(w.folder.File(name));
      }
    }
    std::cout << path.what << ": " << rounds << " kills, one save taking " << perSave.count()
              << " us: " << insideASave << " with a temporary file left, the old table "
              << sawDefaults << " times, the other " << sawOther << ", the other before its cut "
              << sawTail << "\n";
    if (!path.inPlace) {
      EXPECT_GT(insideASave, 0) << "no kill landed inside a save";
    }
    EXPECT_GT(sawDefaults, 0);
    EXPECT_GT(sawOther + sawTail, 0);
  }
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
    if (before && after) {
      EXPECT_LE(*after - *before, platform::kMostReadBytes + 4096) << "bytes read";
    }
    EXPECT_EQ(w.g.hiScores[0], 7);
    EXPECT_EQ(w.g.hiNames[0], std::string(platform::kMostLineBytes, 'N'));
    EXPECT_EQ(w.g.hiNames[1], c.next.empty() ? "" : "SECOND");
    WriteScores(w.g);
    ASSERT_LT(std::filesystem::file_size(w.folder.File("scores")), 1u << 20);
    EXPECT_EQ(w.folder.Read("scores"), FileOf(w.g));
  }
}

}  // namespace
