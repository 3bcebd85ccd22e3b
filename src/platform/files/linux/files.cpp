// The saved files on Linux (files_system.h). Every step from the game's folder to the file is
// taken on descriptors: each name is opened with O_PATH | O_NOFOLLOW in the folder opened
// before it, a link's owner is read from the link's own descriptor and its target with
// readlinkat on that same descriptor, and the file is then opened through the descriptor that
// was checked. No name is ever looked up twice, so nobody can swap what was checked for
// something else between the check and the use.
#include <SDL.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <utility>

#include "platform/files/files_system.h"

namespace platform::system_files {
namespace {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

constexpr int kPathFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// Where a name finally leads: the folder that holds the last entry, the entry's name there,
// and the entry itself (none when nothing lies under that name yet).
struct Place {
  Fd folder;
  std::string name;
  Fd entry;
  struct stat st {};
};

// A link is followed only when it belongs to us or to the owner of the folder it lies in: in a
// folder others may write, a link someone else planted there would otherwise send the game's
// bytes into any file the player may write (the rule the system itself keeps in shared folders).
bool MayFollow(const struct stat& link, int folder) {
  if (link.st_uid == geteuid()) return true;
  struct stat dir {};
  return fstat(folder, &dir) == 0 && link.st_uid == dir.st_uid;
}

void PushPath(std::deque<std::string>& rest, std::string_view path) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  rest.insert(rest.begin(), parts.begin(), parts.end());
}

// Walks from `folder` to `name`, following links by the rule above, one descriptor per step.
// Found: the entry is there (of any type); missing: the last step names nothing yet.
Found Walk(const std::string& folder, const std::string& name, Place& place) {
  constexpr int kMostLinks = 40;
  place.folder = Fd(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder || name.empty() || name.find('/') != std::string::npos) return Found::kRefused;
  std::deque<std::string> rest{name};
  for (int links = 0; !rest.empty();) {
    std::string part = std::move(rest.front());
    rest.pop_front();
    Fd entry(openat(place.folder.get(), part.c_str(), kPathFlags));
    struct stat st {};
    if (!entry) {
      if (errno != ENOENT || !rest.empty()) return Found::kRefused;
      place.name = std::move(part);
      return Found::kMissing;
    }
    if (fstat(entry.get(), &st) != 0) return Found::kRefused;
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMostLinks || !MayFollow(st, place.folder.get())) return Found::kRefused;
      char target[PATH_MAX];
      const ssize_t n = readlinkat(entry.get(), "", target, sizeof target);
      if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return Found::kRefused;
      const std::string_view path(target, static_cast<size_t>(n));
      if (path.front() == '/') place.folder = Fd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      PushPath(rest, path);
      // A link that ends in its folder itself ("." or "dir/.."), names no file.
      if (rest.empty()) return Found::kRefused;
      continue;
    }
    if (rest.empty()) {
      place.name = std::move(part);
      place.entry = std::move(entry);
      place.st = st;
      return Found::kOpened;
    }
    if (!S_ISDIR(st.st_mode)) return Found::kRefused;
    place.folder = std::move(entry);
  }
  return Found::kRefused;
}

// The checked entry opened for real. Through /proc the very object is reopened; without /proc
// its name is opened again and kept only if it is still the same file.
Fd Reopen(const Place& place, int flags) {
  flags |= O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const std::string self = "/proc/self/fd/" + std::to_string(place.entry.get());
  Fd fd(open(self.c_str(), flags & ~O_NOFOLLOW));
  if (!fd && errno == ENOENT) fd = Fd(openat(place.folder.get(), place.name.c_str(), flags));
  struct stat st {};
  if (!fd || fstat(fd.get(), &st) != 0 || st.st_dev != place.st.st_dev ||
      st.st_ino != place.st.st_ino || !S_ISREG(st.st_mode))
    return Fd();
  return fd;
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

bool WriteAllAt(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
  return true;
}

// Whether a file of `size` bytes may be written at all under the process's file-size limit.
bool WithinSizeLimit(size_t size) {
  rlimit limit{};
  return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         size <= limit.rlim_cur;
}

class FdReader final : public Reader {
 public:
  explicit FdReader(Fd fd) : fd_(std::move(fd)) {}
  size_t Read(char* into, size_t size) override {
    for (;;) {
      const ssize_t n = read(fd_.get(), into, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) return 0;
    }
  }

 private:
  Fd fd_;
};

class FdSaver final : public Saver {
 public:
  FdSaver(Place place, Fd target) : place_(std::move(place)), target_(std::move(target)) {}

  bool Save(std::string_view bytes) override {
    if (done_) return false;
    done_ = true;
    // A file that has other names (hard links) is written where it stands: a new file renamed
    // into place would leave those names with the old bytes.
    if (target_ && place_.st.st_nlink > 1) return InPlace(bytes);
    const std::string temp = "." + place_.name + ".tmp";
    Fd fd = MakeTemporary(temp);
    if (fd && target_ && !GiveBack(fd.get(), place_.st)) {
      Unlink(temp);
      fd = Fd();
    }
    // No file of our own can be made beside the old one (a folder the player may not write, a
    // stale temporary file of someone else's, an owner we could not give back): in place.
    if (!fd) return target_ && InPlace(bytes);
    if (!WithinSizeLimit(bytes.size()) || !WriteAllAt(fd.get(), bytes, 0) || fsync(fd.get()) != 0) {
      Unlink(temp);
      return false;
    }
    fd = Fd();
    const int folder = place_.folder.get();
    if (renameat(folder, temp.c_str(), folder, place_.name.c_str()) == 0) return true;
    // A file that is a mount point of its own (EBUSY), or another file system (EXDEV).
    const bool stays = errno == EBUSY || errno == EXDEV;
    Unlink(temp);
    return stays && target_ && InPlace(bytes);
  }

 private:
  // A file made for us alone: it must not exist yet, not even as a link. What a killed save
  // left behind is cleared away, if we may.
  Fd MakeTemporary(const std::string& temp) const {
    constexpr int kNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const int folder = place_.folder.get();
    Fd fd(openat(folder, temp.c_str(), kNew, 0644));
    if (!fd && errno == EEXIST && unlinkat(folder, temp.c_str(), 0) == 0)
      fd = Fd(openat(folder, temp.c_str(), kNew, 0644));
    return fd;
  }

  void Unlink(const std::string& temp) const { unlinkat(place_.folder.get(), temp.c_str(), 0); }

  // The old file written over where it stands, keeping its owner, mode and other names, so
  // that it holds the old bytes or the new ones at every moment: room for the new bytes is
  // taken first (a full disk or the size limit stops the save before anything changes), they
  // go in with one write at offset 0 and reach the disk, and only then is the file cut to
  // their length. Until that cut, the old file's bytes past the new length stay after them;
  // the game reads no further than its own lines there.
  bool InPlace(std::string_view bytes) const {
    const int fd = target_.get();
    struct stat now {};
    if (fstat(fd, &now) != 0 || !WithinSizeLimit(bytes.size())) return false;
    const auto length = static_cast<off_t>(bytes.size());
    // Room is taken without changing the file's length; where the file system cannot do
    // that, the write below is the one to fail.
    if (length > now.st_size && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
      return false;
    if (!WriteAllAt(fd, bytes, 0) || fsync(fd) != 0) return false;
    return length >= now.st_size || (ftruncate(fd, length) == 0 && fsync(fd) == 0);
  }

  Place place_;
  Fd target_;  // the old file, opened for writing; none when there is no old file
  bool done_ = false;
};

}  // namespace

Opened OpenForReading(const std::string& folder, const std::string& name) {
  Place place;
  const Found found = Walk(folder, name, place);
  if (found != Found::kOpened) return {nullptr, found};
  // Only a regular file is read: a pipe or a device would stop the game waiting on it.
  if (!S_ISREG(place.st.st_mode)) return {nullptr, Found::kRefused};
  Fd fd = Reopen(place, O_RDONLY);
  if (!fd) return {nullptr, Found::kRefused};
  return {std::make_unique<FdReader>(std::move(fd)), Found::kOpened};
}

std::unique_ptr<Saver> OpenForSaving(const std::string& folder, const std::string& name) {
  // A link is followed to the file it names, and that file is the one replaced: the link stays.
  Place place;
  const Found found = Walk(folder, name, place);
  if (found == Found::kRefused) return nullptr;
  if (found == Found::kMissing) return std::make_unique<FdSaver>(std::move(place), Fd());
  // Anything but a regular file is left alone, and so is a file the player made read-only.
  if (!S_ISREG(place.st.st_mode)) return nullptr;
  Fd target = Reopen(place, O_WRONLY);
  if (!target) return nullptr;
  return std::make_unique<FdSaver>(std::move(place), std::move(target));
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

bool MayWriteFolder(const std::string& folder) {
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The player's data folder: $XDG_DATA_HOME/krellix, or ~/.local/share/krellix when the
// variable is unset or not an absolute path. Missing folders on the way are made private to
// the player (mode 0700), as the base directory rules ask.
std::string PlayerDataFolder() {
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* entry = getpwuid(geteuid());
      home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return std::string();
    base = std::string(home) + "/.local/share";
  }
  const std::string folder = base + "/krellix";
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string step = folder.substr(0, slash);
    if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !MayWriteFolder(folder))
    return std::string();
  return folder;
}

}  // namespace platform::system_files
