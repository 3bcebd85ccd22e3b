// The saved files' streams and formats, and the save's rule, the same on every system: the
// order of the writes, the cut and the replacing step, and what each failure keeps. Finding
// the files and the steps themselves are each system's own (files_system.h).
#include "platform/files/files.h"

#include <cstdio>
#include <utility>

#include "platform/files/files_system.h"

namespace platform {
namespace {

using system_files::File;
using system_files::Room;
using system_files::Target;

// Reads through a buffer of its own, so that the byte-by-byte rules of ReadInt and ReadLine
// cost no system call per byte.
class FileReadStream final : public ReadStream {
 public:
  explicit FileReadStream(std::unique_ptr<system_files::Reader> reader)
      : reader_(std::move(reader)) {}

  int32_t ReadInt() override {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int c = Next();
      value = (value << 8) | (c < 0 ? 0u : static_cast<uint32_t>(c));
    }
    return static_cast<int32_t>(value);
  }

  std::string ReadLine() override {
    std::string line;
    for (int c = Next(); c >= 0 && c != 10 && c != 0; c = Next()) {
      if (c != 13 && line.size() < kMostLineBytes) line.push_back(static_cast<char>(c));
    }
    return line;
  }

  bool Eof() const override { return end_; }

 private:
  // The next byte, or -1 at the end of the file or past the most a stream reads.
  int Next() {
    if (at_ == filled_ && !end_) {
      at_ = 0;
      filled_ = total_ < kMostReadBytes ? reader_->Read(buffer_, sizeof buffer_) : 0;
      total_ += filled_;
      end_ = filled_ == 0;
    }
    if (at_ == filled_) return -1;
    return static_cast<unsigned char>(buffer_[at_++]);
  }

  std::unique_ptr<system_files::Reader> reader_;
  char buffer_[4096];
  size_t at_ = 0, filled_ = 0, total_ = 0;
  bool end_ = false;
};

// Room for `length` bytes at the start of the old file, taken before any of its bytes change.
// Where the file system cannot set room aside, the file is first made that long with zero
// bytes after its old content: the game reads a zero byte as the end of a line and a missing
// value as 0, so until the new bytes go in the file still reads as the old save; and where
// even that finds no room, the file is given back its old length.
bool TakeRoom(File& old, uint64_t size, uint64_t length) {
  if (length <= size) return true;
  switch (old.Reserve(length)) {
    case Room::kTaken:
      return true;
    case Room::kNone:
      return false;
    case Room::kUnsupported:
      break;
  }
  if (old.WriteAt(std::string(static_cast<size_t>(length - size), '\0'), size)) return true;
  old.Cut(size);
  return false;
}

// The old file written over where it stands, keeping its owner, mode and other names, so that
// it holds the old save or the new one at every moment: room for the new bytes first (a full
// disk or the size limit stops the save before anything changes), then the new bytes in one
// write at its start, on the disk, and only then the cut to their length. Until that cut, the
// old file's bytes past the new length stay after them; the game reads no further than its
// own lines there.
bool SaveInPlace(Target& target, std::string_view bytes) {
  File* old = target.Old();
  uint64_t size = 0;
  if (old == nullptr || !old->Size(size)) return false;
  const uint64_t length = bytes.size();
  if (!TakeRoom(*old, size, length)) return false;
  if (!old->WriteAt(bytes, 0) || !old->Sync()) return false;
  return length >= size || (old->Cut(length) && old->Sync());
}

// The save: normally a new file of its own beside the old one, written whole and on the disk
// before it takes the old one's place in one step, so that whatever stops the save (a kill, a
// full disk, the size limit, a power cut) the name holds the old save or the new one. In place
// where that cannot be: a file with other names (a new file would leave them the old save), no
// file of our own to be had beside it, or a name that cannot be replaced (a mount point).
bool Save(Target& target, std::string_view bytes) {
  if (!target.MayHold(bytes.size())) return false;
  const bool exists = target.Exists();
  if (exists && target.HasOtherNames()) return SaveInPlace(target, bytes);
  std::unique_ptr<File> temp = target.MakeTemporary();
  if (!temp) return exists && SaveInPlace(target, bytes);
  const bool written = temp->WriteAt(bytes, 0) && temp->Sync();
  temp.reset();
  if (!written) {
    target.DropTemporary();
    return false;
  }
  switch (target.Replace()) {
    case system_files::Replaced::kDone:
      return true;
    case system_files::Replaced::kStays:
      target.DropTemporary();
      return exists && SaveInPlace(target, bytes);
    case system_files::Replaced::kFailed:
      break;
  }
  target.DropTemporary();
  return false;
}

// A file that was there but not read, or could not be saved for want of what the player cannot
// see (descriptors): said on the standard error stream, since the player expects it kept.
void Tell(const std::string& name, system_files::Why why) {
  const char* reason = nullptr;
  switch (why) {
    case system_files::Why::kBusy:
      reason = "another program held it";
      break;
    case system_files::Why::kNoDescriptors:
      reason = "no more files may be opened";
      break;
    case system_files::Why::kNone:
    case system_files::Why::kRefused:
      return;
  }
  std::fprintf(stderr, "Krellix could not keep \"%s\": %s.\n", name.c_str(), reason);
  std::fflush(stderr);
}

// The new content is gathered whole, and CloseFile hands it to the save's rule in one piece.
class FileWriteStream final : public WriteStream {
 public:
  FileWriteStream(std::unique_ptr<Target> target, std::string name)
      : target_(std::move(target)), name_(std::move(name)) {}

  void WriteInt(int32_t value) override {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<char>(v >> shift));
  }

  bool WriteLine(const std::string& text) override {
    bytes_ += text;
    bytes_ += "\r\n";
    return true;
  }

  bool Commit() {
    if (done_) return false;
    done_ = true;
    if (Save(*target_, bytes_)) return true;
    Tell(name_, target_->why());
    return false;
  }

 private:
  std::unique_ptr<Target> target_;
  std::string name_;
  std::string bytes_;
  bool done_ = false;
};

}  // namespace

Files::Files(std::string folder, std::string defaults, bool own)
    : folder_(std::move(folder)), defaults_(std::move(defaults)), own_(own) {}

std::unique_ptr<ReadStream> Files::ReadFile(const std::string& name) {
  system_files::Opened opened;
  if (!folder_.empty()) opened = system_files::OpenForReading({folder_, own_}, name);
  // What could not be read is not replaced: the game would save its defaults over it.
  if (opened.found == system_files::Found::kRefused) unread_[name] = opened.why;
  if (opened.found == system_files::Found::kMissing && !defaults_.empty())
    opened = system_files::OpenForReading({defaults_, false}, name);
  if (!opened.reader) return nullptr;
  return std::make_unique<FileReadStream>(std::move(opened.reader));
}

std::unique_ptr<WriteStream> Files::WriteFile(const std::string& name) const {
  if (folder_.empty()) return nullptr;
  if (const auto unread = unread_.find(name); unread != unread_.end()) {
    Tell(name, unread->second);
    return nullptr;
  }
  system_files::Saving saving = system_files::OpenForSaving({folder_, own_}, name);
  if (!saving.target) {
    Tell(name, saving.why);
    return nullptr;
  }
  return std::make_unique<FileWriteStream>(std::move(saving.target), name);
}

void CloseFile(std::unique_ptr<ReadStream> stream) { stream.reset(); }

bool CloseFile(std::unique_ptr<WriteStream> stream) {
  if (!stream) return false;
  return static_cast<FileWriteStream*>(stream.get())->Commit();
}

bool Files::MakeAppDirCurrent() { return system_files::MakeProgramFolderCurrent(); }

SaveFolders Files::ChooseFolders() {
  if (system_files::MaySaveHere("config") && system_files::MaySaveHere("scores"))
    return {".", "", false};
  return {system_files::PlayerDataFolder(), ".", true};
}

}  // namespace platform
