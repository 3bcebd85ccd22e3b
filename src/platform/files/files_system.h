// What each system gives the saved files (files.h): finding a file by the game's rules and
// opening it, the folders the files live in, and the few steps a save is made of (write at an
// offset, take room, cut, sync, make a file of the save's own, put it in the old one's place).
// The order of those steps and what each failure keeps are the save's rule, written once in
// the shared files.cpp with the streams and formats; linux/files.cpp, windows/files.cpp and
// web/files.cpp implement this. Internal to the platform: the game sees only files.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::system_files {

// Why a file could not be had, where the game's rule cares.
enum class Why {
  kNone,
  kRefused,        // not a file the game may read or write there
  kBusy,           // another program held it through every try (a scanner, a backup)
  kNoDescriptors,  // the process may open no more files
};

enum class Found {
  kOpened,   // a regular file, opened
  kMissing,  // nothing under that name (or no folder yet): the player has no such file
  kRefused,  // something is there, but not a file the game may read (a link it may not
             // follow, a pipe, a device, no permission, a folder that is not the player's)
};

// A file found and opened for reading. Closed when destroyed.
class Reader {
 public:
  virtual ~Reader() = default;
  // Up to `size` bytes into `into`; 0 at the end of the file or on any error.
  virtual size_t Read(char* into, size_t size) = 0;
};

struct Opened {
  std::unique_ptr<Reader> reader;  // set when found is kOpened
  Found found = Found::kMissing;
  Why why = Why::kNone;
};

enum class Room {
  kTaken,        // the room is the file's, its length unchanged
  kUnsupported,  // the file system cannot set room aside
  kNone,         // no room (a full disk, a quota)
};

// A file open for writing.
class File {
 public:
  virtual ~File() = default;
  virtual bool Size(uint64_t& size) = 0;
  // All of `bytes` at offset `at`; false when any of them could not be written.
  virtual bool WriteAt(std::string_view bytes, uint64_t at) = 0;
  // Room on the disk for the file's first `length` bytes, without changing its length.
  virtual Room Reserve(uint64_t length) = 0;
  // The file's length set to `length`.
  virtual bool Cut(uint64_t length) = 0;
  // What was written reaches the disk.
  virtual bool Sync() = 0;
};

enum class Replaced {
  kDone,
  kStays,  // that name cannot be replaced (a mount point of its own, another file system)
  kFailed,
};

// Where a save goes: the file under the game's name (there or not yet), found by the game's
// rules and not yet changed. Destroyed without a save, nothing changes.
class Target {
 public:
  virtual ~Target() = default;
  // Whether there is an old file under the name.
  virtual bool Exists() const = 0;
  // The old file, open for writing; none when there is none or it cannot be opened.
  virtual File* Old() = 0;
  // Whether the old file has other names that must see the save too (hard links).
  virtual bool HasOtherNames() const = 0;
  // Whether a file of `size` bytes may be written at all (a size limit of the process).
  virtual bool MayHold(uint64_t size) const = 0;
  // A new file beside the old one, for this save alone, which nobody the old file keeps out
  // may read at any moment, given the old one's owner and mode before anything is in it. What
  // a killed save left under its name is cleared away, if we may. None when it cannot be made.
  virtual std::unique_ptr<File> MakeTemporary() = 0;
  // The temporary file (closed) put under the game's name in one step.
  virtual Replaced Replace() = 0;
  // The temporary file, closed, removed.
  virtual void DropTemporary() = 0;
  // Why the last step that failed did, where the game's rule cares.
  virtual Why why() const = 0;
};

struct Saving {
  std::unique_ptr<Target> target;  // none when the file cannot be saved there
  Why why = Why::kNone;
};

// Where the files of one folder are looked up.
struct Folder {
  std::string path;
  // The player's own data folder: used only while it is the player's alone (the player owns
  // it and every folder made or accepted on the way to it, and no one else may write them),
  // and made, that way, when something is first saved there.
  bool own = false;
};

// `name` (a bare file name) in `folder`: a link stands for the file it names when it belongs
// to the player or to the owner of the folder it lies in; only regular files are opened.
Opened OpenForReading(const Folder& folder, const std::string& name);

// By the same rules; none when the file cannot be saved (not a regular file, not the player's
// to write, a link that may not be followed, no folder to make it in).
Saving OpenForSaving(const Folder& folder, const std::string& name);

// Whether the player could save `name` in the current folder: replace or write the file there,
// or make it when it is missing.
bool MaySaveHere(const std::string& name);

// Makes the folder holding the running program (or its application bundle) current.
bool MakeProgramFolderCurrent();

// The player's own folder for the game's files (not made here: the first save makes it);
// empty when the system names none.
std::string PlayerDataFolder();

}  // namespace platform::system_files
