// The two saved files. Called by start-up (read) and shutdown (write). Files are opened by
// bare names relative to one folder: the application folder in the game, a temporary folder
// in tests. A written file first goes to a temporary name in the same folder and is renamed
// over the old one when closed, so a crash, a kill or a full disk never leaves half a file.
// A name that is a link stands for the file the link names. Only regular files are read or
// written. With no folder at all (the empty name) nothing is read and nothing is written.
//
// Per system: finding, reading and replacing the files, and the folders they live in, are
// each system's own (files_system.h, implemented by files_posix.cpp on Linux and
// files_windows.cpp on Windows); the streams and their byte formats (files.cpp) are shared.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class ReadStream;
class WriteStream;

class Files {
 public:
  explicit Files(std::string folder = ".");

  // None when the file cannot be opened (missing, no permission, not a regular file).
  std::unique_ptr<ReadStream> ReadFile(const std::string& name) const;
  // None when the file cannot be created. The old file stays whole until CloseFile succeeds,
  // and the new one keeps its owner and mode; where no new file can be made beside it with
  // them, the old file is emptied and written where it stands.
  std::unique_ptr<WriteStream> WriteFile(const std::string& name) const;

  const std::string& folder() const { return folder_; }

  // Makes the folder holding the running program (or its application bundle) current.
  static bool MakeAppDirCurrent();

 private:
  std::string folder_;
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
