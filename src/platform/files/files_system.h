// What each system gives the saved files (files.h): finding a file by the game's rules,
// reading its bytes, replacing its whole content, and the folders the files live in. The
// shared files.cpp keeps the formats and the streams; files/linux/files.cpp (Linux) and
// files/windows/files.cpp implement this. Internal to the platform: the game sees only files.h.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform::system_files {

// A file found and opened for reading. Closed when destroyed.
class Reader {
 public:
  virtual ~Reader() = default;
  // Up to `size` bytes into `into`; 0 at the end of the file or on any error.
  virtual size_t Read(char* into, size_t size) = 0;
};

// A file found for saving and not yet touched: destroyed without Save, nothing changes.
class Saver {
 public:
  virtual ~Saver() = default;
  // Makes `bytes` the file's whole content, once. Whatever stops it, the file is left with
  // its old content or the new one, never a mix. False when the old content stays.
  virtual bool Save(std::string_view bytes) = 0;
};

enum class Found {
  kOpened,   // a regular file, opened
  kMissing,  // nothing under that name: the player has no such file yet
  kRefused,  // something is there, but not a file the game may read (a link it may not
             // follow, a pipe, a device, no permission)
};

struct Opened {
  std::unique_ptr<Reader> reader;  // set when found is kOpened
  Found found = Found::kMissing;
};

// `name` (a bare file name) in `folder`: a link stands for the file it names when it belongs
// to the player or to the owner of the folder it lies in; only regular files are opened.
Opened OpenForReading(const std::string& folder, const std::string& name);

// By the same rules; none when the file cannot be saved (not a regular file, not the
// player's to write, a link that may not be followed, no folder to make it in). A file that
// does not exist yet is made by Save.
std::unique_ptr<Saver> OpenForSaving(const std::string& folder, const std::string& name);

// Makes the folder holding the running program (or its application bundle) current.
bool MakeProgramFolderCurrent();

// Whether the player may make and replace files in `folder`.
bool MayWriteFolder(const std::string& folder);

// The player's own folder for the game's files, made (private to the player) when missing;
// empty when the system names none or it cannot be made.
std::string PlayerDataFolder();

}  // namespace platform::system_files
