// The saved files in folders that others share or that hold odd things: links planted by
// someone else, pipes and devices under the files' names, links the player made on purpose,
// files of another owner, folders the player may not write. The cases that need another user
// run the save in a forked child with that user's ids.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "devices/saved_files.h"
#include "shell/high_scores.h"
#include "support/child.h"
#include "support/test_world.h"

namespace {

constexpr uid_t kOther = kNobody;

const std::string kOldScores = "5\r\nOLD\r\n";
const std::string kOldConfig("\0\0\0\0\0\0\0\0", 8);
const std::string kNewConfig("\0\0\0\1\0\0\0\0", 8);

void NewTable(Game& g) {
  for (int32_t i = 0; i < 10; ++i) {
    g.hiScores[i] = 900 - i;
    g.hiNames[i] = "NEW";
  }
  g.musicOn = 1;
  g.joypadEnable = 0;
}

std::string NewScores() {
  std::string s;
  for (int32_t i = 0; i < 10; ++i) s += std::to_string(900 - i) + "\r\nNEW\r\n";
  return s;
}

void SaveBoth(Game& g) {
  WriteScores(g);
  WriteConfig(g);
}

struct stat Lstat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

bool OnlyEntries(const TempFolder& folder, std::vector<std::string> names) {
  std::vector<std::string> seen;
  for (const auto& e : std::filesystem::directory_iterator(folder.path()))
    seen.push_back(e.path().filename().string());
  std::sort(seen.begin(), seen.end());
  std::sort(names.begin(), names.end());
  return seen == names;
}

TEST(SharedFolder, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough) {
  TestWorld w;
  TempFolder elsewhere;
  elsewhere.Write("secret", "NOT THE GAME'S\n");
  chmod(elsewhere.File("secret").c_str(), 0600);
  w.folder.Write("scores", kOldScores);
  ASSERT_EQ(symlink(elsewhere.File("secret").c_str(), w.folder.File(".scores.tmp").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.File("secret").c_str(), w.folder.File(".config.tmp").c_str()), 0);
  NewTable(w.g);
  SaveBoth(w.g);
  EXPECT_EQ(elsewhere.Read("secret"), "NOT THE GAME'S\n");
  EXPECT_TRUE(S_ISREG(Lstat(w.folder.File("scores")).st_mode));
  EXPECT_TRUE(S_ISREG(Lstat(w.folder.File("config")).st_mode));
  EXPECT_EQ(w.folder.Read("scores"), NewScores());
  EXPECT_EQ(w.folder.Read("config"), kNewConfig);
  EXPECT_TRUE(OnlyEntries(w.folder, {"scores", "config"}));
}

TEST(SharedFolder, PipesAndDevicesCountAsMissingAndAreNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder&, const std::string&)> make;
    mode_t type;
  };
  const Case cases[] = {
      {"a pipe", [](const TempFolder& f, const std::string& n) { mkfifo(f.File(n).c_str(), 0644); },
       S_IFIFO},
      {"a link to a device",
       [](const TempFolder& f, const std::string& n) { symlink("/dev/zero", f.File(n).c_str()); },
       S_IFLNK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    c.make(w.folder, "scores");
    c.make(w.folder, "config");
    // Today's start-up would wait on the pipe for ever: the child is ended once it waits doing
    // nothing.
    const ChildEnd end = InChild(
        geteuid(),
        [&] {
          w.g.musicOn = 7;
          ReadConfig(w.g);
          ReadScores(w.g);
          const bool defaults = w.g.musicOn == 7 && w.g.hiScores[0] == 1000000;
          NewTable(w.g);
          SaveBoth(w.g);
          return defaults ? 0 : 1;
        },
        20);
    EXPECT_TRUE(end.ok()) << end.what();
    EXPECT_EQ(Lstat(w.folder.File("scores")).st_mode & S_IFMT, c.type);
    EXPECT_EQ(Lstat(w.folder.File("config")).st_mode & S_IFMT, c.type);
    EXPECT_TRUE(OnlyEntries(w.folder, {"scores", "config"}));
  }
}

TEST(SharedFolder, ALinkIsFollowedToItsFileWhichIsReplacedWhileTheLinkStays) {
  TestWorld w;
  TempFolder elsewhere;
  std::filesystem::create_directory(w.folder.File("keep"));
  w.folder.Write("keep/my-scores", kOldScores);
  elsewhere.Write("my-config", std::string("\0\0\0\0\0\0\0\1", 8));
  // A relative link into a subfolder, and a chain of two links into another folder.
  ASSERT_EQ(symlink("keep/my-scores", w.folder.File("scores").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.File("my-config").c_str(), elsewhere.File("hop").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.File("hop").c_str(), w.folder.File("config").c_str()), 0);
  w.g.joypadCount = 1;
  ReadConfig(w.g);
  ReadScores(w.g);
  EXPECT_EQ(w.g.musicOn, 0);
  EXPECT_EQ(w.g.joypadEnable, 1);
  EXPECT_EQ(w.g.hiScores[0], 5);
  EXPECT_EQ(w.g.hiNames[0], "OLD");
  NewTable(w.g);
  SaveBoth(w.g);
  EXPECT_EQ(std::filesystem::read_symlink(w.folder.File("scores")), "keep/my-scores");
  EXPECT_EQ(std::filesystem::read_symlink(w.folder.File("config")), elsewhere.File("hop"));
  EXPECT_EQ(w.folder.Read("keep/my-scores"), NewScores());
  EXPECT_EQ(elsewhere.Read("my-config"), kNewConfig);
  EXPECT_TRUE(OnlyEntries(w.folder, {"scores", "config", "keep"}));
  EXPECT_TRUE(OnlyEntries(elsewhere, {"my-config", "hop"}));
}

// A file with another name elsewhere (a hard link) is the same file under both names: the
// save reaches both, and no file of the game's own is left behind.
TEST(SharedFolder, AFileWithAnotherNameIsWrittenWhereItStandsSoBothNamesHoldTheSave) {
  TestWorld w;
  TempFolder elsewhere;
  w.folder.Write("scores", kOldScores);
  w.folder.Write("config", kOldConfig);
  ASSERT_EQ(link(w.folder.File("scores").c_str(), elsewhere.File("scores-kept").c_str()), 0);
  ASSERT_EQ(link(w.folder.File("config").c_str(), elsewhere.File("config-kept").c_str()), 0);
  NewTable(w.g);
  SaveBoth(w.g);
  EXPECT_EQ(elsewhere.Read("scores-kept"), NewScores());
  EXPECT_EQ(elsewhere.Read("config-kept"), kNewConfig);
  EXPECT_EQ(w.folder.Read("scores"), NewScores());
  EXPECT_EQ(w.folder.Read("config"), kNewConfig);
  EXPECT_EQ(Lstat(w.folder.File("scores")).st_ino, Lstat(elsewhere.File("scores-kept")).st_ino);
  EXPECT_TRUE(OnlyEntries(w.folder, {"scores", "config"}));
}

TEST(SharedFolder, TheNewFileKeepsTheOldOnesModeAndOwner) {
  TestWorld w;
  w.folder.Write("scores", kOldScores);
  w.folder.Write("config", kOldConfig);
  chmod(w.folder.File("scores").c_str(), 0600);
  chmod(w.folder.File("config").c_str(), 0640);
  const bool root = geteuid() == 0;
  // Run as root, a save must give a player's file back to that player.
  if (root) {
    ASSERT_EQ(chown(w.folder.File("scores").c_str(), kOther, kOther), 0);
    ASSERT_EQ(chown(w.folder.File("config").c_str(), kOther, 0), 0);
  }
  NewTable(w.g);
  SaveBoth(w.g);
  const struct stat scores = Lstat(w.folder.File("scores"));
  const struct stat config = Lstat(w.folder.File("config"));
  EXPECT_EQ(scores.st_mode & 07777, 0600u);
  EXPECT_EQ(config.st_mode & 07777, 0640u);
  EXPECT_EQ(scores.st_uid, root ? kOther : geteuid());
  EXPECT_EQ(config.st_uid, root ? kOther : geteuid());
  if (root) {
    EXPECT_EQ(scores.st_gid, kOther);
    EXPECT_EQ(config.st_gid, 0u);
  }
  EXPECT_EQ(w.folder.Read("scores"), NewScores());
  EXPECT_EQ(w.folder.Read("config"), kNewConfig);
}

// A player who may write the files but cannot make a new one with their owner beside them:
// the save goes into the old files where they stand, owner, mode and all.
TEST(SharedFolder, WithoutAFileOfItsOwnBesideTheOldOneTheSaveWritesInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  struct Case {
    const char* what;
    mode_t folderMode;
    uid_t fileOwner;
    bool staleTemporary;
  };
  const Case cases[] = {
      {"files of another owner that the player may write", 0777, 0, false},
      {"a folder the player may not write, with files the player may", 0755, 0, false},
      {"a stale temporary file the player may not remove", 01777, kOther, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    w.folder.Write("scores", kOldScores);
    w.folder.Write("config", kOldConfig);
    for (const char* name : {"scores", "config"}) {
      ASSERT_EQ(chown(w.folder.File(name).c_str(), c.fileOwner, c.fileOwner), 0);
      chmod(w.folder.File(name).c_str(), 0666);
    }
    if (c.staleTemporary) {
      w.folder.Write(".scores.tmp", "left over\n");
      w.folder.Write(".config.tmp", "left over\n");
    }
    chmod(w.folder.path().c_str(), c.folderMode);
    const struct stat before = Lstat(w.folder.File("scores"));
    NewTable(w.g);
    const ChildEnd end = InChild(kOther, [&] {
      SaveBoth(w.g);
      return 0;
    });
    EXPECT_TRUE(end.ok()) << end.what();
    const struct stat after = Lstat(w.folder.File("scores"));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, c.fileOwner);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(Lstat(w.folder.File("config")).st_uid, c.fileOwner);
    EXPECT_EQ(w.folder.Read("scores"), NewScores());
    EXPECT_EQ(w.folder.Read("config"), kNewConfig);
    if (c.staleTemporary) {
      EXPECT_EQ(w.folder.Read(".scores.tmp"), "left over\n");
    }
  }
}

TEST(SharedFolder, ALinkSomeoneElseLeftInASharedFolderIsNeitherReadNorFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  TestWorld w;
  TempFolder elsewhere;
  elsewhere.Write("secret", "1\r\nROOT ONLY\r\n");
  chmod(elsewhere.File("secret").c_str(), 0600);
  chmod(w.folder.path().c_str(), 01777);
  ASSERT_EQ(symlink(elsewhere.File("secret").c_str(), w.folder.File("scores").c_str()), 0);
  ASSERT_EQ(lchown(w.folder.File("scores").c_str(), kOther, kOther), 0);
  ReadScores(w.g);
  EXPECT_EQ(w.g.hiNames[0], "ZELMARK");  // the defaults
  NewTable(w.g);
  WriteScores(w.g);
  EXPECT_EQ(elsewhere.Read("secret"), "1\r\nROOT ONLY\r\n");
  EXPECT_EQ(std::filesystem::read_symlink(w.folder.File("scores")), elsewhere.File("secret"));
}

// Another user who may rename entries in the game's folder swaps a link of their own with the
// player's link to the table, as fast as they can, while the game reads and saves. Whatever
// each save and read lands on: nothing outside the folder changes, nothing private is read,
// and the player's table is never replaced by the defaults a refused read gives.
TEST(SharedFolder, ALinkSwappedInAndOutByAnotherUserNeverMisleadsAReadOrASave) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  TestWorld w;
  TempFolder keep, outside;
  chmod(w.folder.path().c_str(), 0777);  // others may rename the entries in it
  const std::string table = NewScores();
  keep.Write("my-scores", table);
  ASSERT_EQ(symlink(keep.File("my-scores").c_str(), w.folder.File("scores").c_str()), 0);
  std::string secret;
  for (int32_t i = 0; i < 10; ++i) secret += std::to_string(i) + "\r\nSECRET\r\n";
  outside.Write("secret", secret);
  chmod(outside.File("secret").c_str(), 0600);
  outside.Write("victim", "VICTIM\n");
  chmod(outside.path().c_str(), 0755);
  for (const std::string target : {"secret", "victim"}) {
    SCOPED_TRACE(target);
    std::filesystem::remove(w.folder.File("theirs"));
    ASSERT_EQ(symlink(outside.File(target).c_str(), w.folder.File("theirs").c_str()), 0);
    ASSERT_EQ(lchown(w.folder.File("theirs").c_str(), kOther, kOther), 0);
    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
      if (setgroups(0, nullptr) != 0 || setresgid(kOther, kOther, kOther) != 0 ||
          setresuid(kOther, kOther, kOther) != 0)
        _exit(125);
      const std::string a = w.folder.File("scores"), b = w.folder.File("theirs");
      for (;;) renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    }
    // No assertion ends the rounds early: the swapper is stopped whatever they find.
    int32_t refused = 0;
    bool secretRead = false, tableKept = true;
    for (int32_t round = 0; round < 400 && !secretRead && tableKept; ++round) {
      w.pf.files = platform::Files(w.folder.path());  // a fresh run
      ReadScores(w.g);
      for (const std::string& name : w.g.hiNames) secretRead |= name.find("SECRET") != name.npos;
      refused += w.g.hiNames[0] != "NEW";
      WriteScores(w.g);
      tableKept = keep.Read("my-scores") == table;
      EXPECT_TRUE(tableKept) << "after round " << round << " the player's table is replaced";
    }
    const bool swapping = waitpid(swapper, nullptr, WNOHANG) == 0;
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    EXPECT_TRUE(swapping) << "the swapper did not run";
    EXPECT_FALSE(secretRead) << "the private file was read into the table";
    std::cout << "400 runs against the swapper: " << refused << " refused the link they met\n";
    EXPECT_EQ(outside.Read("secret"), secret);
    EXPECT_EQ(outside.Read("victim"), "VICTIM\n");
  }
}

TEST(SharedFolder, WithNoFolderNothingIsReadAndNothingIsWritten) {
  TempFolder here;
  const auto start = std::filesystem::current_path();
  std::filesystem::current_path(here.path());
  here.Write("scores", kOldScores);
  platform::Files nowhere("");
  EXPECT_FALSE(nowhere.ReadFile("scores"));
  EXPECT_FALSE(nowhere.WriteFile("scores"));
  EXPECT_FALSE(nowhere.WriteFile("config"));
  std::filesystem::current_path(start);
  EXPECT_EQ(here.Read("scores"), kOldScores);
  EXPECT_TRUE(OnlyEntries(here, {"scores"}));
}

}  // namespace
