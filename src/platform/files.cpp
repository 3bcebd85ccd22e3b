/*
 * Reads and writes files by bare name under one folder, through stdio streams with big-endian
 * integers and CR LF lines. WriteFile opens a temporary file beside the target, and the stream
 * notes the first write that fails. CloseFile then commits: the bytes go to disk and the temporary
 * file is renamed over the target. A write stream destroyed without CloseFile deletes its
 * temporary file, so the target keeps its old content.
 */
#include "platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace platform {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

class FileReadStream final : public ReadStream {
 public:
  explicit FileReadStream(FILE* f) : f_(f) {}
  ~FileReadStream() override { std::fclose(f_); }

  int32_t ReadInt() override {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int c = std::getc(f_);
      // A missing byte still shifts the earlier ones up: a file ending after 01 02 reads as
      // 0x01020000.
      value = (value << 8) | (c == EOF ? 0u : static_cast<uint32_t>(c));
    }
    return static_cast<int32_t>(value);
  }

  std::string ReadLine() override {
    std::string line;
    for (int c = std::getc(f_); c != EOF && c != 10 && c != 0; c = std::getc(f_)) {
      if (c != 13) line.push_back(static_cast<char>(c));
    }
    return line;
  }

  // Turns true only after a read has run into the end; taking the last byte is not enough.
  bool Eof() const override { return std::feof(f_) != 0; }

 private:
  FILE* f_;
};

// Writes go to a temporary file beside the target; CloseFile renames it into place.
class FileWriteStream final : public WriteStream {
 public:
  FileWriteStream(FILE* f, std::string tempPath, std::string targetPath)
      : f_(f), temp_(std::move(tempPath)), target_(std::move(targetPath)) {}
  ~FileWriteStream() override {
    // Commit leaves f_ null, so a committed stream is neither closed twice nor has its temporary
    // name removed here.
    if (f_) {
      std::fclose(f_);
      std::remove(temp_.c_str());
    }
  }

  void WriteInt(int32_t value) override {
    const auto v = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v >> 24),
                                    static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v)};
    Put(bytes, 4);
  }

  bool WriteLine(const std::string& text) override {
    Put(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    const unsigned char crlf[2] = {13, 10};
    Put(crlf, 2);
    return ok_;
  }

  bool Commit() {
    // fflush hands stdio's buffer to the system and fsync puts it on disk; both must precede the
    // rename, or a crash could leave the target's name on incomplete content.
    bool ok = ok_ && std::fflush(f_) == 0 && fsync(fileno(f_)) == 0;
    // fclose stands first so that it runs even when an earlier step failed; its own failure also
    // stops the rename.
    ok = (std::fclose(f_) == 0) && ok;
    f_ = nullptr;
    if (ok) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) std::remove(temp_.c_str());
    return ok;
  }

 private:
  void Put(const unsigned char* data, size_t n) {
    // After one failure nothing more is written, and Commit sees ok_ false and drops the file.
    if (ok_ && n && std::fwrite(data, 1, n, f_) != n) ok_ = false;
  }
  FILE* f_;
  std::string temp_;
  std::string target_;
  bool ok_ = true;
};

}  // namespace

Files::Files(std::string folder) : folder_(std::move(folder)) {}

std::unique_ptr<ReadStream> Files::ReadFile(const std::string& name) const {
  const std::string path = Join(folder_, name);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  return std::make_unique<FileReadStream>(f);
}

std::unique_ptr<WriteStream> Files::WriteFile(const std::string& name) const {
  const std::string path = Join(folder_, name);
  // A file the player made read-only stays untouched, as it would without the rename.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || access(path.c_str(), W_OK) != 0))
    return nullptr;
  // One temporary name per file: what a killed save left behind is simply written over.
  const std::string temp = Join(folder_, "." + name + ".tmp");
  // Being in the target's folder keeps the rename within one file system, where it replaces the
  // target in one step.
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    std::remove(temp.c_str());
    return nullptr;
  }
  return std::make_unique<FileWriteStream>(f, temp, path);
}

void CloseFile(std::unique_ptr<ReadStream> stream) { stream.reset(); }

bool CloseFile(std::unique_ptr<WriteStream> stream) {
  if (!stream) return false;
  // The cast is unchecked: the stream must be the FileWriteStream that WriteFile makes.
  return static_cast<FileWriteStream*>(stream.get())->Commit();
}

bool Files::MakeAppDirCurrent() {
  char* base = SDL_GetBasePath();
  if (!base) return false;
  std::string dir(base);
  SDL_free(base);
  constexpr std::string_view kBundle = ".app/Contents/MacOS/";
  if (const auto at = dir.find(kBundle); at != std::string::npos) {
    // The folder that holds the bundle.
    const auto slash = dir.rfind('/', at);
    // "/Games/X.app/Contents/MacOS/" gives "/Games/": the last slash before ".app" ends the
    // folder.
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash + 1);
  }
  return chdir(dir.c_str()) == 0;
}

}  // namespace platform
