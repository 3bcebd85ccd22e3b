// The two saved files. Called by start-up (read) and shutdown (write). Files are opened by
// bare names relative to one folder: in the game the application folder, or the player's data
// folder when the player could not save the files beside the program (ChooseFolders); a
// temporary folder in tests. A file the folder does not hold yet is read from the defaults
// folder, if any (the application folder then), which is never written. With no folder at
// all (the empty name) nothing is written, and only the defaults are read.
//
// What is promised, whatever else runs on the machine:
// - Whose folder. The player's data folder is used only while it is the player's alone: the
//   player owns it, no one else may write it, and every folder on the way to it is the
//   player's or the system's and cannot be changed by anyone else (a shared sticky folder
//   only on the way to entries of the player's or the system's). Otherwise nothing is read or
//   written there, and the defaults serve. It is made (private to the player) by the first
//   save, never before.
// - Finding. A name that is a link stands for the file the link names, when the link belongs
//   to the player or to the owner of the folder it lies in; any other link is neither read
//   nor written through. Each step is taken on the object that was checked, so nobody can
//   swap a name between the check and its use. Only regular files are read or written.
// - Reading. A line keeps at most kMostLineBytes bytes (the rest of a longer line is skipped)
//   and a stream reads at most kMostReadBytes of a file: beyond, it reads as the end. A file
//   that is there but could not be read is never written over in the same run.
// - Saving. The new content is gathered whole and put down at CloseFile. Normally it goes to
//   a new file beside the old one, which nobody the old file keeps out may read at any moment,
//   given the old one's owner and mode, and renamed over it: whatever stops the save (a kill,
//   a full disk, the file-size limit, a power cut), the file holds its old bytes or its new
//   bytes. Where that cannot be done (the file has other names, the folder may not be
//   written, the file is a mount point of its own, the owner cannot be given back) the old
//   file is written where it stands: room for the new bytes is made sure of first (where the
//   file system cannot set room aside, by zero bytes after the old content, which read as the
//   old save), the new bytes go in with one write at its start, then it is cut to their
//   length. Until that cut the old bytes past the new length may still follow the new ones;
//   the game reads no further than its own content, so it reads the old save or the new one.
//   (A kill can cut that one write only between its pages: the game's own tables fit in one.)
// - Telling. A save the player would expect kept but that could not be made for a reason the
//   player cannot see (no more files may be opened, another program held the file through
//   every try) is said on the standard error stream; one the folder's permissions forbid is
//   skipped without a word.
//
// Per system: finding the files and the steps a save is made of are each system's own
// (files_system.h, implemented by files/linux/files.cpp, files/windows/files.cpp and
// files/web/files.cpp); the streams, their byte formats and the save's rule (files.cpp) are
// shared.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform {

// A line longer than any a player could type; the bound keeps a hostile file from costing
// memory and time.
inline constexpr size_t kMostLineBytes = 64 * 1024;
// Room for the 20 lines of "scores" at that bound.
inline constexpr size_t kMostReadBytes = 2 * 1024 * 1024;

class ReadStream;
class WriteStream;
namespace system_files {
enum class Why;
}

// Where the player's files are: the folder they are read from and saved to, and a folder of
// defaults read where the player has no file yet (none: the empty name).
struct SaveFolders {
  std::string folder;
  std::string defaults;
  bool own = false;  // `folder` is the player's data folder (held to its rule above)
};

class Files {
 public:
  explicit Files(std::string folder = ".", std::string defaults = "", bool own = false);

  // None when the file cannot be opened (missing, no permission, not a regular file). A file
  // missing from the folder is read from the defaults, if any.
  std::unique_ptr<ReadStream> ReadFile(const std::string& name);
  // None when the file cannot be saved, or was there but could not be read. The old file
  // stays as it was until CloseFile, and keeps its owner and mode.
  std::unique_ptr<WriteStream> WriteFile(const std::string& name) const;

  const std::string& folder() const { return folder_; }

  // Makes the folder holding the running program (or its application bundle) current.
  static bool MakeAppDirCurrent();
  // With the program's folder current: that folder when the player could save both files
  // there (write or replace each, or make it), or owns what is there (the files lie beside the
  // program); else the player's own data folder, with the program's folder's files as the
  // defaults of a player who has none yet. With no data folder to be had, the files beside
  // the program are read and nothing is kept.
  static SaveFolders ChooseFolders();

 private:
  std::string folder_;
  std::string defaults_;
  bool own_;
  // Names that were there but could not be read, and why.
  std::map<std::string, system_files::Why> unread_;
};

class ReadStream {
 public:
  virtual ~ReadStream() = default;
  // 4 bytes, most significant first; bytes past the end count as 0.
  virtual int32_t ReadInt() = 0;
  // One line: ends at LF, NUL or the end; CR is dropped wherever it stands.
  virtual std::string ReadLine() = 0;
  virtual bool Eof() const = 0;
};

class WriteStream {
 public:
  virtual ~WriteStream() = default;  // closing without CloseFile discards the write
  virtual void WriteInt(int32_t value) = 0;
  // One byte per character, then CR LF. The bytes are gathered and written at CloseFile, which
  // says whether the save succeeded; this is always true.
  virtual bool WriteLine(const std::string& text) = 0;
};

// Writes out anything buffered and closes. For a write stream: puts the gathered bytes on disk
// as the file's whole content; on any failure the old file stays as it was.
void CloseFile(std::unique_ptr<ReadStream> stream);
bool CloseFile(std::unique_ptr<WriteStream> stream);

}  // namespace platform
