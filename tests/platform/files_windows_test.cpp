// The saved files on Windows: a folder named in another language, saves that replace each
// other, a read-only file, what a killed save left, hard links, the program's own folder, a
// save ended at any moment, a file another program holds, the player's own folder where the
// program's may not be written, and a folder deeper than the old 260-character limit.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h comes first: the test's own headers expect its names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "platform/files/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// In C++20 u8string() gives char8_t, which std::string does not take directly, so the bytes are
// copied over. path::string() would go through the system's code page, which may not have these
// letters.
std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// A new folder whose name has letters outside ASCII, as a player's may.
class PlayerFolder {
 public:
  PlayerFolder() {
    std::random_device random;
    // create_directory returns false for a name already taken, so the loop draws another number
    // and path_ is set only for a folder made here.
    for (std::error_code ec; path_.empty();) {
      fs::path name(u8"Zo\u00eb's games \u0416 ");
      name += std::to_string(random());
      if (fs::create_directory(fs::temp_directory_path() / name, ec))
        path_ = fs::temp_directory_path() / name;
    }
  }
  // Windows refuses to delete a read-only file, so the attributes of the folder's entries are
  // reset before remove_all. The error_code overloads keep the destructor from throwing.
  ~PlayerFolder() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(path_, ec))
      SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string utf8() const { return Utf8(path_); }
  fs::path File(const char* name) const { return path_ / name; }
  // Binary mode keeps "\r\n" as given, and the temporary stream closes at the end of the
  // statement, so the bytes are in the file before the caller goes on.
  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  std::string Read(const char* name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path path_;
};

// True only if the file opened and CloseFile succeeded. The stream is moved into CloseFile, so
// callers read the file back only after that.
bool Save(Files& files, const char* name, int32_t a, int32_t b) {
  std::unique_ptr<WriteStream> out = files.WriteFile(name);
  if (!out) return false;
  out->WriteInt(a);
  out->WriteInt(b);
  return CloseFile(std::move(out));
}

// The expected file, high byte first: Bytes(1, -1) is 00 00 00 01 FF FF FF FF.
std::string Bytes(int32_t a, int32_t b) {
  std::string s;
  for (const int32_t v : {a, b})
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
  return s;
}

TEST(WindowsFiles, EverySaveReplacesTheLastInAFolderNamedInAnyLanguage) {
  PlayerFolder folder;
  Files files(folder.utf8());
  EXPECT_EQ(files.ReadFile("config"), nullptr);
  for (int32_t i = 1; i <= 10; ++i) {
    ASSERT_TRUE(Save(files, "config", i, -i)) << "save " << i;
    EXPECT_EQ(folder.Read("config"), Bytes(i, -i)) << "save " << i;
    // Declared inside the loop so that it is destroyed before the next save: on Windows an open
    // handle can keep a file from being replaced.
    std::unique_ptr<ReadStream> in = files.ReadFile("config");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->ReadInt(), i);
    EXPECT_EQ(in->ReadInt(), -i);
  }
  // Nothing but the file itself is left beside it.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(folder.path())) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "config");
  }
  EXPECT_EQ(entries, 1);
}

TEST(WindowsFiles, AReadOnlyFileIsLeftAsItIs) {
  PlayerFolder folder;
  folder.Write("scores", "123\r\nKEPT\r\n");
  // Set after the write above, which could not open a read-only file.
  ASSERT_TRUE(SetFileAttributesW(folder.File("scores").c_str(), FILE_ATTRIBUTE_READONLY));
  Files files(folder.utf8());
  EXPECT_EQ(files.WriteFile("scores"), nullptr);
  EXPECT_EQ(folder.Read("scores"), "123\r\nKEPT\r\n");
  EXPECT_NE(GetFileAttributesW(folder.File("scores").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  std::unique_ptr<ReadStream> in = files.ReadFile("scores");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->ReadLine(), "123");
}

TEST(WindowsFiles, WhatAKilledSaveLeftIsClearedAndTheSaveLands) {
  PlayerFolder folder;
  folder.Write("config", Bytes(1, 0));
  // Nine bytes against the save's eight, so writing over it without cutting it short would leave a
  // stray byte for the comparison to find.
  folder.Write(".config.tmp", "half a sa");
  Files files(folder.utf8());
  ASSERT_TRUE(Save(files, "config", 0, 1));
  EXPECT_EQ(folder.Read("config"), Bytes(0, 1));
  EXPECT_FALSE(fs::exists(folder.File(".config.tmp")));
}

TEST(WindowsFiles, AFileWithOtherNamesIsSavedWhereItStands) {
  PlayerFolder folder;
  folder.Write("config", Bytes(1, 0));
  const fs::path other = folder.File("config-link");
  // Both names now lead to one file. Swapping a new file in under "config" would leave the old 1,
  // 0 under "config-link".
  ASSERT_TRUE(CreateHardLinkW(other.c_str(), folder.File("config").c_str(), nullptr));
  Files files(folder.utf8());
  ASSERT_TRUE(Save(files, "config", 7, 8));
  EXPECT_EQ(folder.Read("config"), Bytes(7, 8));
  EXPECT_EQ(folder.Read("config-link"), Bytes(7, 8));
}

TEST(WindowsFiles, AFolderUnderTheNameIsNeitherReadNorReplaced) {
  PlayerFolder folder;
  fs::create_directory(folder.File("scores"));
  Files files(folder.utf8());
  EXPECT_EQ(files.ReadFile("scores"), nullptr);
  EXPECT_EQ(files.WriteFile("scores"), nullptr);
  EXPECT_TRUE(fs::is_directory(folder.File("scores")));
}

TEST(WindowsFiles, TheProgramsOwnFolderIsMadeCurrent) {
  const fs::path before = fs::current_path();
  PlayerFolder folder;
  // Starts somewhere other than the program's folder, so the call has to change it.
  fs::current_path(folder.path());
  ASSERT_TRUE(Files::MakeAppDirCurrent());
  wchar_t program[MAX_PATH * 4];
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH * 4), 0u);
  // equivalent compares the folders themselves, so a different spelling of the same path still
  // matches.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), fs::path(program).parent_path()));
  // The current folder belongs to the whole process, so later tests get it back as it was.
  fs::current_path(before);
}

// Two tables of different lengths, as a save writes them.
std::string Table(char letter, size_t nameLength) {
  std::string s;
  for (int32_t i = 0; i < 10; ++i)
    s += std::to_string(900 - i) + "\r\n" + std::string(nameLength, letter) + "\r\n";
  return s;
}

bool SaveTable(Files& files, char letter, size_t nameLength) {
  std::unique_ptr<WriteStream> out = files.WriteFile("scores");
  if (!out) return false;
  for (int32_t i = 0; i < 10; ++i) {
    out->WriteLine(std::to_string(900 - i));
    out->WriteLine(std::string(nameLength, letter));
  }
  return CloseFile(std::move(out));
}

// Run by the test below in a process of its own: saves the two tables in turn, saying when the
// first is down, until it is ended.
TEST(WindowsFiles, DISABLED_SavesUntilEnded) {
  wchar_t folder[MAX_PATH * 4];
  const DWORD n = GetEnvironmentVariableW(L"KRELLIX_SAVING_FOLDER", folder, MAX_PATH * 4);
  const char* event = std::getenv("KRELLIX_SAVING_EVENT");
  ASSERT_TRUE(n > 0 && n < MAX_PATH * 4 && event != nullptr);
  const HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, event);
  ASSERT_NE(started, nullptr);
  Files files(Utf8(fs::path(folder)));
  for (int32_t i = 0;; ++i) {
    ASSERT_TRUE(i % 2 == 0 ? SaveTable(files, 'A', 3) : SaveTable(files, 'B', 40));
    if (i == 0) SetEvent(started);
  }
}

// A save ended at any moment (the process terminated) leaves the old table or the new one,
// on both ways a save goes: renamed into place, and written where it stands (another name).
TEST(WindowsFiles, ASaveEndedAtAnyMomentLeavesTheOldTableOrTheNew) {
  wchar_t self[MAX_PATH * 4];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH * 4), 0u);
  const std::string shorter = Table('A', 3), longer = Table('B', 40);
  // Written in place, the shorter table may still be followed by the longer one's tail until
  // the file is cut: the game reads only its 20 lines, so that is the shorter table.
  const std::string shorterWithTail = shorter + longer.substr(shorter.size());
  // And before the longer table goes in over the shorter, the room for it is made sure of by
  // zero bytes after the shorter, which read as its end.
  const std::string shorterWithRoom = shorter + std::string(longer.size() - shorter.size(), '\0');
  std::mt19937 rng(20270104);
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "renamed into place");
    PlayerFolder folder;
    folder.Write("scores", longer);
    const fs::path file = inPlace ? folder.path() / "kept" : folder.File("scores");
    if (inPlace) {
      ASSERT_TRUE(CreateHardLinkW(file.c_str(), folder.File("scores").c_str(), nullptr));
    }
    const std::string event = "krellix-saving-" + std::to_string(GetCurrentProcessId());
    const HANDLE started = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
    ASSERT_NE(started, nullptr);
    SetEnvironmentVariableW(L"KRELLIX_SAVING_FOLDER", folder.path().c_str());
    SetEnvironmentVariableA("KRELLIX_SAVING_EVENT", event.c_str());
    std::uniform_int_distribution<DWORD> delay(0, 40);
    int32_t sawShorter = 0, sawLonger = 0, sawTail = 0;
    for (int32_t round = 0; round < 16; ++round) {
      ResetEvent(started);
      std::wstring line = L"\"" + std::wstring(self) +
                          L"\" --gtest_filter=WindowsFiles.DISABLED_SavesUntilEnded "
                          L"--gtest_also_run_disabled_tests";
      STARTUPINFOW si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      ASSERT_TRUE(CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &si, &pi));
      const HANDLE either[] = {started, pi.hProcess};
      const DWORD woke = WaitForMultipleObjects(2, either, FALSE, 120000);
      if (woke == WAIT_OBJECT_0) Sleep(delay(rng));
      TerminateProcess(pi.hProcess, 3);
      WaitForSingleObject(pi.hProcess, INFINITE);
      DWORD status = 0;
      GetExitCodeProcess(pi.hProcess, &status);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      ASSERT_EQ(woke, WAIT_OBJECT_0) << "the saving process did not start saving";
      ASSERT_EQ(status, 3u) << "the saving process ended by itself";
      std::ifstream in(file, std::ios::binary);
      const std::string now(std::istreambuf_iterator<char>(in), {});
      const bool tail = inPlace && (now == shorterWithTail || now == shorterWithRoom);
      ASSERT_TRUE(now == shorter || now == longer || tail)
          << "after round " << round << " the file holds " << now.size() << " bytes";
      (now == shorter ? sawShorter : now == longer ? sawLonger : sawTail) += 1;
    }
    CloseHandle(started);
    std::cout << (inPlace ? "in place" : "renamed") << ": 16 ends, the shorter table " << sawShorter
              << " times, the longer " << sawLonger << ", the shorter before its cut " << sawTail
              << "\n";
  }
}

// Another program holding the file shut (share mode none) through every try: not read, not
// saved over with the defaults, and the player is told it was not kept, never silence.
TEST(WindowsFiles, AFileAnotherProgramHoldsIsNeitherReadNorSavedOverAndThePlayerIsTold) {
  PlayerFolder folder;
  folder.Write("scores", "5\r\nHELD\r\n");
  const HANDLE held = CreateFileW(folder.File("scores").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Files files(folder.utf8());
  EXPECT_EQ(files.ReadFile("scores"), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SaveTable(files, 'N', 3));
  const std::string told = testing::internal::GetCapturedStderr();
  CloseHandle(held);
  EXPECT_EQ(told, "Krellix could not keep \"scores\": another program held it.\n");
  EXPECT_EQ(folder.Read("scores"), "5\r\nHELD\r\n");
}

// Run under wine without the write override (player_folder_test.sh), with the program's
// folder one the player may not write, holding an administrator's files: the player's files go
// to %LOCALAPPDATA%\Krellix, made by the first save, starting from the administrator's.
TEST(WindowsFiles, DISABLED_AProgramFolderThePlayerMayNotWriteKeepsTheFilesInLocalAppData) {
  const char* program = std::getenv("KRELLIX_READ_ONLY_FOLDER");
  ASSERT_NE(program, nullptr);
  PlayerFolder local;
  ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", local.path().c_str()));
  const fs::path before = fs::current_path();
  fs::current_path(fs::u8path(program));
  std::ifstream in("config", std::ios::binary);
  const std::string adminConfig(std::istreambuf_iterator<char>(in), {});
  in.close();
  const SaveFolders chosen = Files::ChooseFolders();
  const fs::path own = local.path() / "Krellix";
  EXPECT_TRUE(fs::equivalent(fs::u8path(chosen.folder).parent_path(), local.path()));
  EXPECT_EQ(fs::u8path(chosen.folder).filename(), "Krellix");
  EXPECT_EQ(chosen.defaults, ".");
  EXPECT_TRUE(chosen.own);
  EXPECT_FALSE(fs::exists(own)) << "made before anything was saved";
  Files files(chosen.folder, chosen.defaults, chosen.own);
  std::unique_ptr<ReadStream> config = files.ReadFile("config");
  ASSERT_NE(config, nullptr) << "the administrator's config is not read";
  const int32_t music = config->ReadInt();
  config.reset();
  EXPECT_TRUE(Save(files, "config", music, 0));
  EXPECT_TRUE(SaveTable(files, 'P', 3));
  fs::current_path(before);
  EXPECT_EQ(local.Read("Krellix/config"), Bytes(music, 0));
  EXPECT_EQ(local.Read("Krellix/scores"), Table('P', 3));
  std::ifstream again(fs::u8path(program) / "config", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), adminConfig);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(fs::u8path(program))) ++entries;
  EXPECT_EQ(entries, 2) << "something was written beside the program";
}

// A folder deeper than the old 260-character limit of a path (a deep tree of a player's own):
// the program carries the game's manifest, which allows long paths, and saves there both by the
// folder's full name and, as the game does, with the folder made current.
TEST(WindowsFiles, SavesInAFolderDeeperThan260Characters) {
  PlayerFolder folder;
  fs::path deep = folder.path();
  while (deep.native().size() <= 300) deep /= u8"a folder of thirty characters \u00e9";
  ASSERT_TRUE(fs::create_directories(deep));
  ASSERT_GT(deep.native().size(), size_t{MAX_PATH});

  Files byName(Utf8(deep));
  for (int32_t i = 1; i <= 2; ++i) {
    ASSERT_TRUE(Save(byName, "scores", i, i)) << "save " << i << " by the folder's full name";
    std::ifstream in(deep / "scores", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Bytes(i, i));
  }

  const fs::path before = fs::current_path();
  ASSERT_TRUE(SetCurrentDirectoryW(deep.c_str())) << "error " << GetLastError();
  Files current;
  for (int32_t i = 1; i <= 2; ++i) ASSERT_TRUE(Save(current, "config", i, -i)) << "save " << i;
  std::unique_ptr<ReadStream> in = current.ReadFile("config");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->ReadInt(), 2);
  EXPECT_EQ(in->ReadInt(), -2);
  in.reset();
  fs::current_path(before);
  std::ifstream config(deep / "config", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(config), {}), Bytes(2, -2));
}

}  // namespace
}  // namespace platform
