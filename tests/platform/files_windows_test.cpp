// The saved files on Windows: a folder named in another language, saves that replace each
// other, a read-only file, what a killed save left, hard links, and the program's own folder.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h comes first: the test's own headers expect its names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/files/files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// A new folder whose name has letters outside ASCII, as a player's may.
class PlayerFolder {
 public:
  PlayerFolder() {
    std::random_device random;
    for (std::error_code ec; path_.empty();) {
      fs::path name(u8"Zo\u00eb's games \u0416 ");
      name += std::to_string(random());
      if (fs::create_directory(fs::temp_directory_path() / name, ec))
        path_ = fs::temp_directory_path() / name;
    }
  }
  ~PlayerFolder() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(path_, ec))
      SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string utf8() const { return Utf8(path_); }
  fs::path File(const char* name) const { return path_ / name; }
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

bool Save(Files& files, const char* name, int32_t a, int32_t b) {
  std::unique_ptr<WriteStream> out = files.WriteFile(name);
  if (!out) return false;
  out->WriteInt(a);
  out->WriteInt(b);
  return CloseFile(std::move(out));
}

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
  fs::current_path(folder.path());
  ASSERT_TRUE(Files::MakeAppDirCurrent());
  wchar_t program[MAX_PATH * 4];
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH * 4), 0u);
  EXPECT_TRUE(fs::equivalent(fs::current_path(), fs::path(program).parent_path()));
  fs::current_path(before);
}

}  // namespace
}  // namespace platform
