// The saved files on Linux: finding them by the links rule, reading, and replacing their
// content (files_system.h).
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string_view>

#include "platform/files_system.h"

namespace platform::system_files {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link is followed only when it belongs to us or to the owner of the folder it lies in: in a
// folder others may write, a link someone else planted there would otherwise send the game's
// bytes into any file the player may write (the rule the system itself keeps in shared folders).
bool MayFollow(const struct stat& link, const std::string& folder) {
  if (link.st_uid == geteuid()) return true;
  struct stat dir {};
  return stat(folder.c_str(), &dir) == 0 && link.st_uid == dir.st_uid;
}

// The file a name finally stands for, following links; none for a link that may not be
// followed, cannot be read or goes round in circles.
std::optional<std::string> FinalFile(std::string path) {
  constexpr int kMostLinks = 40;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    const std::string folder = FolderOf(path);
    if (!MayFollow(st, folder)) return std::nullopt;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(n));
    path = target.front() == '/' ? target : Join(folder, target);
  }
  return std::nullopt;
}

// A file made for us alone: it must not exist yet, not even as a link.
int CreateNew(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Gives the new file the old one's owner, group and mode; false when they cannot be given.
bool GiveBack(int fd, const struct stat& old) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return fchmod(fd, old.st_mode & 07777) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

class FdReader final : public Reader {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  ~FdReader() override { close(fd_); }
  size_t Read(char* into, size_t size) override {
    for (;;) {
      const ssize_t n = read(fd_, into, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) return 0;
    }
  }

 private:
  int fd_;
};

// Writes go to a temporary file beside the target, which Save renames into place; with no
// temporary file they go straight into the target.
class FdSaver final : public Saver {
 public:
  FdSaver(int fd, std::string tempPath, std::string targetPath)
      : fd_(fd), temp_(std::move(tempPath)), target_(std::move(targetPath)) {}
  ~FdSaver() override {
    if (fd_ >= 0) {
      close(fd_);
      if (!temp_.empty()) unlink(temp_.c_str());
    }
  }

  bool Save(std::string_view bytes) override {
    if (temp_.empty() && ftruncate(fd_, 0) != 0) return false;
    bool ok = WriteAll(fd_, bytes) && fsync(fd_) == 0;
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    if (temp_.empty()) return ok;
    if (ok) ok = rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) unlink(temp_.c_str());
    return ok;
  }

 private:
  int fd_;
  std::string temp_;
  std::string target_;
};

}  // namespace

Opened OpenForReading(const std::string& folder, const std::string& name) {
  const std::optional<std::string> path = FinalFile(Join(folder, name));
  // Only a regular file is read: a pipe or a device would stop the game waiting on it.
  struct stat st {};
  if (!path) return {nullptr, Found::kRefused};
  if (lstat(path->c_str(), &st) != 0)
    return {nullptr, errno == ENOENT ? Found::kMissing : Found::kRefused};
  if (!S_ISREG(st.st_mode)) return {nullptr, Found::kRefused};
  const int fd = open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {nullptr, Found::kRefused};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {nullptr, Found::kRefused};
  }
  return {std::make_unique<FdReader>(fd), Found::kOpened};
}

std::unique_ptr<Saver> OpenForSaving(const std::string& folder, const std::string& name) {
  // A link is followed to the file it names, and that file is the one replaced: the link stays.
  const std::optional<std::string> path = FinalFile(Join(folder, name));
  if (!path) return nullptr;
  struct stat old {};
  const bool exists = lstat(path->c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return nullptr;
  // Anything but a regular file is left alone, and so is a file the player made read-only.
  if (exists && (!S_ISREG(old.st_mode) || access(path->c_str(), W_OK) != 0)) return nullptr;

  // The new bytes go to a file of our own beside the old one, made new for this save: never
  // an existing file, never through a link someone left under that name. A file that has
  // other names (hard links) is written where it stands instead: a new file renamed into
  // place would leave those names with the old bytes.
  const std::string temp = Join(FolderOf(*path), "." + BaseOf(*path) + ".tmp");
  const bool otherNames = exists && old.st_nlink > 1;
  int fd = otherNames ? -1 : CreateNew(temp);
  // What a killed save left behind is cleared away, if we may.
  if (!otherNames && fd < 0 && errno == EEXIST && unlink(temp.c_str()) == 0) fd = CreateNew(temp);
  if (fd >= 0 && exists && !GiveBack(fd, old)) {
    close(fd);
    unlink(temp.c_str());
    fd = -1;
  }
  if (fd >= 0) return std::make_unique<FdSaver>(fd, temp, *path);

  // No file of our own can be made there (a folder the player may not write, a stale
  // temporary file, an owner we could not give the file back to), or the file has other
  // names: the old file is written over where it stands, keeping its owner and mode.
  fd = exists ? open(path->c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)
              : CreateNew(*path);
  if (fd < 0) return nullptr;
  struct stat now {};
  const bool same = fstat(fd, &now) == 0 && S_ISREG(now.st_mode) &&
                    (!exists || (now.st_dev == old.st_dev && now.st_ino == old.st_ino));
  if (!same) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<FdSaver>(fd, std::string(), *path);
}

bool MakeProgramFolderCurrent() {
  char* base = SDL_GetBasePath();
  if (!base) return false;
  std::string dir(base);
  SDL_free(base);
  constexpr std::string_view kBundle = ".app/Contents/MacOS/";
  if (const auto at = dir.find(kBundle); at != std::string::npos) {
    // The folder that holds the bundle.
    const auto slash = dir.rfind('/', at);
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash + 1);
  }
  return chdir(dir.c_str()) == 0;
}

bool MayWriteFolder(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

std::string PlayerDataFolder() { return std::string(); }

}  // namespace platform::system_files
