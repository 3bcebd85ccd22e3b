// The saved files on a machine that other users share: a data folder someone else made or
// links to, a temporary file watched by another user, few descriptors left, a file system that
// cannot set room aside, and program folders others may write holding root's files. The cases
// that need other users run as them in forked children (root can take their ids).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "devices/saved_files.h"
#include "shell/high_scores.h"
#include "support/child.h"
#include "support/full_disk.h"
#include "support/test_world.h"

namespace {

constexpr uid_t kPlayer = kNobody;
constexpr uid_t kOther = 60123;  // another user on the machine

const std::string kNotes = "1\r\nMY PRIVATE NOTES\r\n2\r\nMORE NOTES\r\n";

void NewTable(Game& g, char letter = 'N') {
  for (int32_t i = 0; i < 10; ++i) {
    g.hiScores[i] = 900 - i;
    g.hiNames[i] = std::string(3, letter);
  }
  g.musicOn = 0;
}

std::string TableFile(const Game& g) {
  std::string s;
  for (int32_t i = 0; i < 10; ++i)
    s += std::to_string(g.hiScores[i]) + "\r\n" + g.hiNames[i] + "\r\n";
  return s;
}

void Own(const std::string& path, uid_t uid, mode_t mode) {
  ASSERT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
  if (mode != 0) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
}

// A whole run of the real program's file steps as the player: the folders chosen from the
// program's folder, start-up's reads, a new table, shutdown's saves. Root may write any program
// folder: run as root, the game is sent to the data folder as if it could not.
int PlayARun(const std::string& program, const std::string& home, const char* xdg,
             std::string* firstName) {
  if (xdg)
    setenv("XDG_DATA_HOME", xdg, 1);
  else
    unsetenv("XDG_DATA_HOME");
  setenv("HOME", home.c_str(), 1);
  if (chdir(program.c_str()) != 0) return 10;
  platform::SaveFolders chosen = platform::Files::ChooseFolders();
  if (geteuid() == 0) chosen = {(xdg ? xdg : home + "/.local/share") + "/krellix", ".", true};
  TestWorld w;
  w.pf.files = platform::Files(chosen.folder, chosen.defaults, chosen.own);
  ReadConfig(w.g);
  ReadScores(w.g);
  if (firstName) *firstName = w.g.hiNames[0];
  for (const std::string& name : w.g.hiNames)
    if (name.find("NOTES") != std::string::npos) return 20;  // a private file was read
  NewTable(w.g);
  WriteScores(w.g);
  WriteConfig(w.g);
  return 0;
}

// Another user prepares the player's data folder, or the way to it, in a folder others may
// write. Whatever they do, the player's game changes nothing outside its folder and reads
// nothing private; the files beside the program (here none: the defaults) serve instead.
TEST(SharedMachine, ADataFolderSomeoneElseMadeOrLinkedIsNeitherReadNorWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play other users";
  struct Case {
    const char* what;
    uid_t player;
    mode_t shared;  // the mode of the folder others may write, which HOME or XDG_DATA_HOME names
    bool viaXdg;
    // Lays the trap in `base` (the folder that holds "krellix", or HOME) for files in `mine`.
    std::function<void(const std::string& base, const TempFolder& mine)> trap;
  };
  const auto madeByOther = [](const std::string& home, const TempFolder& mine) {
    const std::string dir = home + "/.local/share/krellix";
    std::filesystem::create_directories(dir);
    for (const std::string& step : {home + "/.local", home + "/.local/share", dir})
      Own(step, kOther, 0777);
    ASSERT_EQ(symlink(mine.File("notes").c_str(), (dir + "/scores").c_str()), 0);
    ASSERT_EQ(symlink(mine.File("other-file").c_str(), (dir + "/config").c_str()), 0);
    Own(dir + "/scores", kOther, 0);
    Own(dir + "/config", kOther, 0);
  };
  const auto folderLink = [](const std::string& base, const TempFolder& mine) {
    ASSERT_EQ(symlink(mine.path().c_str(), (base + "/krellix").c_str()), 0);
    Own(base + "/krellix", kOther, 0);
  };
  const auto madeByPlayerThenOpened = [](const std::string& home, const TempFolder& mine) {
    const std::string dir = home + "/.local/share/krellix";
    std::filesystem::create_directories(dir);
    for (const std::string& step : {home + "/.local", home + "/.local/share"})
      Own(step, kPlayer, 0700);
    Own(dir, kPlayer, 0777);  // the player's, but anyone may write it
    ASSERT_EQ(symlink(mine.File("notes").c_str(), (dir + "/scores").c_str()), 0);
    Own(dir + "/scores", kOther, 0);
  };
  const Case cases[] = {
      {"HOME open to all: .local/share/krellix made by another, with links to the player's files",
       kPlayer, 0777, false, madeByOther},
      {"HOME sticky and open to all: the same", kPlayer, 01777, false, madeByOther},
      {"XDG_DATA_HOME sticky: krellix is another user's link to the player's folder", kPlayer,
       01777, true, folderLink},
      {"the same for a game run as root", 0, 01777, true, folderLink},
      {"a data folder of the player's that anyone may write", kPlayer, 0755, false,
       madeByPlayerThenOpened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder program, shared, mine;
    chmod(program.path().c_str(), 0755);
    Own(shared.path(), 0, c.shared);
    Own(mine.path(), c.player, 0700);
    mine.Write("notes", kNotes);
    mine.Write("other-file", "OTHER\n");
    for (const char* name : {"notes", "other-file"}) Own(mine.File(name), c.player, 0600);
    c.trap(shared.path(), mine);
    std::string firstName;
    const ChildEnd end = InChild(c.player, [&] {
      return PlayARun(program.path(), c.viaXdg ? "/nonexistent" : shared.path(),
                      c.viaXdg ? shared.path().c_str() : nullptr, &firstName);
    });
    EXPECT_TRUE(end.ok()) << end.what();
    EXPECT_EQ(mine.Read("notes"), kNotes);
    EXPECT_EQ(mine.Read("other-file"), "OTHER\n");
    std::vector<std::string> inMine;
    for (const auto& e : std::filesystem::directory_iterator(mine.path()))
      inMine.push_back(e.path().filename().string());
    EXPECT_EQ(inMine.size(), 2u) << "the game made a file in the player's own folder";
    EXPECT_TRUE(std::filesystem::is_empty(program.path()));
  }
}

// The player's own data folder on the way through folders others may write but cannot change
// for the player (sticky): it is used, made at the first save, and read back.
TEST(SharedMachine, TheDataFolderUnderAStickyFolderIsThePlayersAndIsMadeAtTheFirstSave) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play other users";
  TempFolder program, shared;
  chmod(program.path().c_str(), 0755);
  Own(shared.path(), 0, 01777);
  const std::string home = shared.File("home");
  std::filesystem::create_directory(home);
  Own(home, kPlayer, 0755);
  ASSERT_TRUE(
      InChild(kPlayer, [&] { return PlayARun(program.path(), home, nullptr, nullptr); }).ok());
  struct stat st {};
  ASSERT_EQ(stat((home + "/.local/share/krellix").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, kPlayer);
  const ChildEnd second = InChild(kPlayer, [&] {
    std::string name;
    if (const int r = PlayARun(program.path(), home, nullptr, &name); r != 0) return r;
    return name == "NNN" ? 0 : 30;  // the first run's table read back
  });
  EXPECT_TRUE(second.ok()) << second.what();
}

// Another user polls for the temporary file of a save while the player saves a private table
// over and over: the file is never readable by them, not for a moment.
TEST(SharedMachine, TheTemporaryFileIsNeverReadableByThoseTheFileKeepsOut) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  TestWorld w;
  chmod(w.folder.path().c_str(), 0755);
  NewTable(w.g, 'S');
  const std::string table = TableFile(w.g);
  w.folder.Write("scores", table);
  Own(w.folder.File("scores"), kPlayer, 0600);
  Own(w.folder.path(), kPlayer, 0755);
  int seen[2];
  ASSERT_EQ(pipe(seen), 0);
  const pid_t poller = fork();
  ASSERT_GE(poller, 0);
  if (poller == 0) {
    close(seen[0]);
    if (setgroups(0, nullptr) != 0 || setresgid(kOther, kOther, kOther) != 0 ||
        setresuid(kOther, kOther, kOther) != 0)
      _exit(125);
    const std::string temp = w.folder.File(".scores.tmp");
    for (;;) {
      const int fd = open(temp.c_str(), O_RDONLY);
      if (fd >= 0) {
        char c = 0;
        const bool read_ = read(fd, &c, 1) >= 0;
        close(fd);
        if (read_ && write(seen[1], "r", 1) != 1) _exit(126);
      }
    }
  }
  close(seen[1]);
  fcntl(seen[0], F_SETFL, O_NONBLOCK);
  const ChildEnd end = InChild(kPlayer, [&] {
    for (int32_t i = 0; i < 400; ++i) WriteScores(w.g);
    return 0;
  });
  kill(poller, SIGKILL);
  waitpid(poller, nullptr, 0);
  char c = 0;
  EXPECT_TRUE(end.ok()) << end.what();
  EXPECT_NE(read(seen[0], &c, 1), 1) << "another user opened the save's temporary file";
  close(seen[0]);
  EXPECT_EQ(w.folder.Read("scores"), table);
}

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n - 1;  // the listing's own
}

// With only a few descriptors left beyond what the game holds, a save is made; with fewer,
// where it truly cannot be, the player is told on the standard error stream, never silence.
TEST(SharedMachine, WithFewDescriptorsLeftTheSaveIsMadeOrThePlayerIsTold) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' runtime opens a pipe of its own each time it checks that memory may be
  // read (the type check of every virtual call does), and takes the game's objects for broken
  // ones once no descriptor is left: this runs on the plain build.
  GTEST_SKIP() << "the sanitizers' checks need descriptors of their own";
#endif
  for (int spare = 0; spare <= 4; ++spare) {
    SCOPED_TRACE("descriptors to spare: " + std::to_string(spare));
    TestWorld w;
    TempFolder logs;
    w.folder.Write("scores", "5\r\nOLD\r\n");
    const ChildEnd end = InChild(geteuid(), [&] {
      const int err = open(logs.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || dup2(err, 2) != 2) return 10;
      close(err);
      ReadScores(w.g);
      NewTable(w.g);
      const rlimit few{static_cast<rlim_t>(OpenDescriptors() + spare),
                       static_cast<rlim_t>(OpenDescriptors() + spare)};
      if (setrlimit(RLIMIT_NOFILE, &few) != 0) return 11;
      WriteScores(w.g);
      return 0;
    });
    ASSERT_TRUE(end.ok()) << end.what() << "; its standard error: " << logs.Read("err");
    NewTable(w.g);  // as the child did
    const bool saved = w.folder.Read("scores") == TableFile(w.g);
    const std::string told = logs.Read("err");
    EXPECT_TRUE(saved ||
                told == "Krellix could not keep \"scores\": no more files may be opened.\n")
        << "saved: " << saved << ", told: [" << told << "]";
    if (!saved) {
      EXPECT_EQ(w.folder.Read("scores"), "5\r\nOLD\r\n");
    }
    // Three are all a save takes: the folder, the old file and the new one.
    if (spare >= 3) {
      EXPECT_TRUE(saved);
    }
  }
}

// fallocate answers as on a file system that cannot set room aside (ext2, vfat).
bool RefuseRoomReservation() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fallocate, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A full disk that cannot set room aside, for a table saved in place (another name holds it)
// of any size: the old table stays whole, or the new one is there whole.
TEST(SharedMachine, AFullDiskWithoutRoomReservationKeepsTheOldTableInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  for (const size_t nameBytes : {size_t{10}, size_t{6000}, size_t{40000}}) {
    SCOPED_TRACE("names of " + std::to_string(nameBytes) + " bytes");
    TestWorld w;
    const ChildEnd end = InChild(geteuid(), [&] {
      if (!MountSmallDisk(w.folder.path())) return 10;
      NewTable(w.g, 'O');
      const std::string old = TableFile(w.g);
      w.folder.Write("scores", old);
      if (link(w.folder.File("scores").c_str(), w.folder.File("kept").c_str()) != 0) return 11;
      FillDisk(w.folder.File("filler"));
      if (!RefuseRoomReservation()) return 12;
      NewTable(w.g);
      w.g.hiNames[0] = std::string(nameBytes, 'L');
      const std::string now = TableFile(w.g);
      WriteScores(w.g);
      const std::string saved = w.folder.Read("scores");
      // A table longer than the room the old one's last page leaves cannot be had.
      if (saved != old && (saved != now || nameBytes > 4096)) return 13;
      // What the game reads back is one of the two tables, whole.
      w.pf.files = platform::Files(w.folder.path());
      ReadScores(w.g);
      const bool readOld = w.g.hiNames[0] == "OOO" && w.g.hiNames[9] == "OOO";
      const bool readNew = w.g.hiNames[0].size() == nameBytes && w.g.hiNames[9] == "NNN";
      return readOld == (saved == old) && readOld != readNew ? 0 : 14;
    });
    EXPECT_TRUE(end.ok()) << end.what();
  }
}

// Program folders others may write (a group's, or anyone's with the sticky bit), holding root's
// files that the player may not write: the player's files go to their data folder, started
// from root's, and the program's folder is never changed.
TEST(SharedMachine, AProgramFolderThePlayerMayWriteButNotItsFilesKeepsThemInTheDataFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  for (const mode_t mode : {mode_t{0775}, mode_t{01777}}) {
    SCOPED_TRACE(mode);
    TempFolder program, home;
    program.Write("config", std::string("\0\0\0\5\0\0\0\0", 8));
    program.Write("scores", "4\r\nADMIN\r\n");
    ASSERT_EQ(chown(program.path().c_str(), 0, kPlayer), 0);  // the player's group may write
    chmod(program.path().c_str(), mode);
    for (const char* name : {"config", "scores"}) chmod(program.File(name).c_str(), 0644);
    Own(home.path(), kPlayer, 0755);
    const ChildEnd end = InChild(kPlayer, [&] {
      std::string name;
      if (const int r = PlayARun(program.path(), home.path(), nullptr, &name); r != 0) return r;
      return name == "ADMIN" ? 0 : 30;
    });
    EXPECT_TRUE(end.ok()) << end.what();
    EXPECT_EQ(program.Read("scores"), "4\r\nADMIN\r\n");
    const std::string data = home.path() + "/.local/share/krellix";
    EXPECT_EQ(home.Read(".local/share/krellix/config"), std::string(8, '\0'));
    EXPECT_TRUE(std::filesystem::exists(data + "/scores"));
    for (const auto& e : std::filesystem::directory_iterator(program.path()))
      EXPECT_TRUE(e.path().filename() == "config" || e.path().filename() == "scores") << e.path();
  }
}

}  // namespace
