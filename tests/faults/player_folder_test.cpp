// A program folder that is not the player's (a system-wide install): the player's own files go
// to their data folder, and the files beside the program are the defaults of a first run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "devices/saved_files.h"
#include "support/child.h"
#include "support/test_world.h"

namespace {

const std::string kAdminConfig("\0\0\0\5\0\0\0\0", 8);
const std::string kPlayerConfig("\0\0\0\0\0\0\0\0", 8);

TEST(PlayerFolder, ThePlayersOwnFilesComeFirstThenTheOnesBesideTheProgram) {
  struct Case {
    const char* what;
    bool playerFolder;  // false: no data folder could be had
    bool playerHas, adminHas;
    const char* firstName;  // row 0 as read
    int32_t music;
  };
  const Case cases[] = {
      {"the player's own files", true, true, true, "MINE", 0},
      {"a first run: the administrator's files", true, false, true, "ADMIN", 5},
      {"a first run with none: the defaults", true, false, false, "ZELMARK", 1},
      {"no data folder: the administrator's files, nothing kept", false, false, true, "ADMIN", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    TempFolder admin;
    if (c.playerHas) {
      w.folder.Write("scores", "3\r\nMINE\r\n");
      w.folder.Write("config", kPlayerConfig);
    }
    if (c.adminHas) {
      admin.Write("scores", "4\r\nADMIN\r\n");
      admin.Write("config", kAdminConfig);
    }
    w.pf.files = platform::Files(c.playerFolder ? w.folder.path() : "", admin.path());
    ReadConfig(w.g);
    ReadScores(w.g);
    EXPECT_EQ(w.g.hiNames[0], c.firstName);
    EXPECT_EQ(w.g.musicOn, c.music);
    WriteScores(w.g);
    WriteConfig(w.g);
    // Saved into the player's folder alone, as read.
    if (c.playerFolder) {
      EXPECT_TRUE(w.folder.Read("scores").starts_with(std::to_string(w.g.hiScores[0]) + "\r\n" +
                                                      c.firstName + "\r\n"));
      EXPECT_EQ(w.folder.Read("config"),
                std::string("\0\0\0", 3) + char(c.music) + std::string(4, '\0'));
    } else {
      EXPECT_FALSE(w.folder.Exists("scores"));
    }
    if (c.adminHas) {
      EXPECT_EQ(admin.Read("scores"), "4\r\nADMIN\r\n");
      EXPECT_EQ(admin.Read("config"), kAdminConfig);
    }
  }
}

// Which folders a player gets, run as another user than the program folder's owner: the data
// folder from XDG_DATA_HOME when it is an absolute path, else from HOME, made private by the
// first save and not before (nothing kept when it cannot be made); and the program's own
// folder when the player may write it.
TEST(PlayerFolder, TheDataFolderIsChosenByTheBaseDirectoryRules) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
  TempFolder program, home, data;
  for (const TempFolder* f : {&home, &data}) chown(f->path().c_str(), kNobody, kNobody);
  chmod(program.path().c_str(), 0755);
  home.Write("a-file", "");
  struct Case {
    const char* what;
    bool programIsTheirs;
    const char* xdg;  // none: unset
    std::string home;
    std::string folder, defaults;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME set", false, data.path().c_str(), home.path(), data.path() + "/krellix", "."},
      {"XDG_DATA_HOME unset", false, nullptr, home.path(), home.path() + "/.local/share/krellix",
       "."},
      {"XDG_DATA_HOME relative", false, "relative/data", home.path(),
       home.path() + "/.local/share/krellix", "."},
      {"a data folder that cannot be made", false, nullptr, home.File("a-file"),
       home.File("a-file") + "/.local/share/krellix", "."},
      {"a program folder the player may write", true, nullptr, home.path(), ".", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chown(program.path().c_str(), c.programIsTheirs ? kNobody : 0, 0);
    const ChildEnd end = InChild(kNobody, [&] {
      if (c.xdg)
        setenv("XDG_DATA_HOME", c.xdg, 1);
      else
        unsetenv("XDG_DATA_HOME");
      setenv("HOME", c.home.c_str(), 1);
      if (chdir(program.path().c_str()) != 0) return 10;
      const platform::SaveFolders chosen = platform::Files::ChooseFolders();
      if (chosen.folder != c.folder) return 11;
      if (chosen.defaults != c.defaults) return 12;
      if (chosen.own != (c.folder != ".")) return 13;
      struct stat st {};
      if (c.folder == ".") return 0;
      if (lstat(c.folder.c_str(), &st) == 0 || lstat((c.home + "/.local").c_str(), &st) == 0)
        return 14;  // made before anything was saved
      platform::Files files(chosen.folder, chosen.defaults, chosen.own);
      auto out = files.WriteFile("config");
      const bool saved = out && (out->WriteInt(1), platform::CloseFile(std::move(out)));
      const bool made = stat(c.folder.c_str(), &st) == 0;
      if (saved != made || (made && (st.st_mode & 07777) != 0700)) return 15;
      if (made != (c.home != home.File("a-file"))) return 16;
      return 0;
    });
    EXPECT_TRUE(end.ok()) << end.what();
    std::filesystem::remove_all(home.File(".local"));
  }
  // Made only where it was chosen.
  EXPECT_FALSE(std::filesystem::exists(program.File(".local")));
}

}  // namespace
