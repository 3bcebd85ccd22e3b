// The saved files' streams and formats, the same on every system; finding, reading and
// replacing the files themselves is each system's own (files_system.h).
#include "platform/files/files.h"

#include <utility>

#include "platform/files/files_system.h"

namespace platform {
namespace {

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

// The new content is gathered whole, and CloseFile hands it to the system in one piece.
class FileWriteStream final : public WriteStream {
 public:
  explicit FileWriteStream(std::unique_ptr<system_files::Saver> saver) : saver_(std::move(saver)) {}

  void WriteInt(int32_t value) override {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<char>(v >> shift));
  }

  bool WriteLine(const std::string& text) override {
    bytes_ += text;
    bytes_ += "\r\n";
    return true;
  }

  bool Commit() { return saver_->Save(bytes_); }

 private:
  std::unique_ptr<system_files::Saver> saver_;
  std::string bytes_;
};

}  // namespace

Files::Files(std::string folder, std::string defaults)
    : folder_(std::move(folder)), defaults_(std::move(defaults)) {}

std::unique_ptr<ReadStream> Files::ReadFile(const std::string& name) {
  system_files::Opened opened;
  if (!folder_.empty()) opened = system_files::OpenForReading(folder_, name);
  // What could not be read is not replaced: the game would save its defaults over it.
  if (opened.found == system_files::Found::kRefused) unread_.insert(name);
  if (opened.found == system_files::Found::kMissing && !defaults_.empty())
    opened = system_files::OpenForReading(defaults_, name);
  if (!opened.reader) return nullptr;
  return std::make_unique<FileReadStream>(std::move(opened.reader));
}

std::unique_ptr<WriteStream> Files::WriteFile(const std::string& name) const {
  if (folder_.empty() || unread_.contains(name)) return nullptr;
  std::unique_ptr<system_files::Saver> saver = system_files::OpenForSaving(folder_, name);
  if (!saver) return nullptr;
  return std::make_unique<FileWriteStream>(std::move(saver));
}

void CloseFile(std::unique_ptr<ReadStream> stream) { stream.reset(); }

bool CloseFile(std::unique_ptr<WriteStream> stream) {
  if (!stream) return false;
  return static_cast<FileWriteStream*>(stream.get())->Commit();
}

bool Files::MakeAppDirCurrent() { return system_files::MakeProgramFolderCurrent(); }

SaveFolders Files::ChooseFolders() {
  if (system_files::MayWriteFolder(".")) return {".", ""};
  return {system_files::PlayerDataFolder(), "."};
}

}  // namespace platform
