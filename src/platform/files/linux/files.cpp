// The saved files on Linux (files_system.h). Every step from the game's folder to the file is
// taken on descriptors: each name is opened with O_PATH | O_NOFOLLOW in the folder opened
// before it, a link's owner is read from the link's own descriptor and its target with
// readlinkat on that same descriptor, and the file is then opened through the descriptor that
// was checked. No name is ever looked up twice, so nobody can swap what was checked for
// something else between the check and the use. A save holds at most three descriptors at
// once: the folder, the old file and the new one.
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
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

constexpr int kPathFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
constexpr int kMostLinks = 40;

bool OutOfDescriptors() { return errno == EMFILE || errno == ENFILE; }

// What a failed step says to the game's rule.
Why WhyNow() { return OutOfDescriptors() ? Why::kNoDescriptors : Why::kRefused; }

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
bool MayFollow(const struct stat& link, const struct stat& folder) {
  return link.st_uid == geteuid() || link.st_uid == folder.st_uid;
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

// A link's target, pushed in front of the names still to walk; false when it cannot be read
// or names no file. An absolute target starts again at the root.
bool PushLink(const Fd& link, Fd& folder, std::deque<std::string>& rest) {
  char target[PATH_MAX];
  const ssize_t n = readlinkat(link.get(), "", target, sizeof target);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return false;
  const std::string_view path(target, static_cast<size_t>(n));
  if (path.front() == '/') folder = Fd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  PushPath(rest, path);
  // A link that ends in its folder itself ("." or "dir/.."), names no file.
  return folder && !rest.empty();
}

// The player's own: owned by the player, and no one else may write it.
bool Players(const struct stat& st) { return st.st_uid == geteuid() && (st.st_mode & 022) == 0; }

// A folder on the way to the player's data folder that nobody but the player and the system can
// change: the player's own, or the system's (root's) that no one else may write, or one that
// others may write but, being sticky, lets nobody else remove or rename what they do not own
// (then what the game takes from it must be the player's or root's).
enum class Trust { kNone, kWhole, kOwnEntriesOnly };
Trust TrustOnTheWay(const struct stat& st) {
  if (st.st_uid != geteuid() && st.st_uid != 0) return Trust::kNone;
  if ((st.st_mode & 022) == 0) return Trust::kWhole;
  return (st.st_mode & S_ISVTX) != 0 ? Trust::kOwnEntriesOnly : Trust::kNone;
}

enum class Reached { kOpen, kMissing, kRefused };

// The player's data folder opened by its absolute path, one folder at a time from the root:
// every folder on the way must be one nobody else can change (TrustOnTheWay), links are taken
// only out of those, and the data folder itself must be the player's own. With `make`, the
// folders still missing are made private to the player (mode 0700); without, a missing one
// leaves the folder missing.
Reached OpenOwnFolder(const std::string& path, bool make, Fd& out, Why& why) {
  why = Why::kRefused;
  if (path.empty() || path.front() != '/') return Reached::kRefused;
  Fd folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat at {};
  if (!folder || fstat(folder.get(), &at) != 0) {
    why = WhyNow();
    return Reached::kRefused;
  }
  std::deque<std::string> rest;
  PushPath(rest, path);
  for (int links = 0; !rest.empty();) {
    const Trust trust = TrustOnTheWay(at);
    if (trust == Trust::kNone) return Reached::kRefused;
    std::string part = std::move(rest.front());
    rest.pop_front();
    if (part == "..") return Reached::kRefused;  // the way is the one the name spells
    Fd entry(openat(folder.get(), part.c_str(), kPathFlags));
    if (!entry && errno == ENOENT) {
      if (!make) return Reached::kMissing;
      if (mkdirat(folder.get(), part.c_str(), 0700) != 0 && errno != EEXIST) {
        why = WhyNow();
        return Reached::kRefused;
      }
      entry = Fd(openat(folder.get(), part.c_str(), kPathFlags));
    }
    struct stat st {};
    if (!entry || fstat(entry.get(), &st) != 0) {
      why = WhyNow();
      return Reached::kRefused;
    }
    if (trust == Trust::kOwnEntriesOnly && st.st_uid != geteuid() && st.st_uid != 0)
      return Reached::kRefused;
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMostLinks || !MayFollow(st, at) || !PushLink(entry, folder, rest))
        return Reached::kRefused;
      if (fstat(folder.get(), &at) != 0) return Reached::kRefused;
      continue;
    }
    if (!S_ISDIR(st.st_mode)) return Reached::kRefused;
    folder = std::move(entry);
    at = st;
  }
  if (!Players(at)) return Reached::kRefused;
  why = Why::kNone;
  out = std::move(folder);
  return Reached::kOpen;
}

// The game's folder opened: the player's data folder by its rule, any other as it is named.
Reached OpenFolder(const Folder& folder, bool make, Fd& out, Why& why) {
  if (folder.own) return OpenOwnFolder(folder.path, make, out, why);
  out = Fd(open(folder.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  why = out ? Why::kNone : WhyNow();
  return out ? Reached::kOpen : Reached::kRefused;
}

// Walks from the opened `folder` to `name`, following links by the rule above, one descriptor
// per step. Found: the entry is there (of any type); missing: the last step names nothing yet.
Found Walk(Fd folder, const std::string& name, Place& place, Why& why) {
  why = Why::kRefused;
  place.folder = std::move(folder);
  if (!place.folder || name.empty() || name.find('/') != std::string::npos) return Found::kRefused;
  std::deque<std::string> rest{name};
  for (int links = 0; !rest.empty();) {
    std::string part = std::move(rest.front());
    rest.pop_front();
    Fd entry(openat(place.folder.get(), part.c_str(), kPathFlags));
    struct stat st {};
    if (!entry) {
      why = WhyNow();
      if (errno != ENOENT || !rest.empty()) return Found::kRefused;
      place.name = std::move(part);
      why = Why::kNone;
      return Found::kMissing;
    }
    if (fstat(entry.get(), &st) != 0) return Found::kRefused;
    if (S_ISLNK(st.st_mode)) {
      struct stat dir {};
      if (++links > kMostLinks || fstat(place.folder.get(), &dir) != 0 || !MayFollow(st, dir))
        return Found::kRefused;
      if (!PushLink(entry, place.folder, rest)) {
        why = WhyNow();
        return Found::kRefused;
      }
      continue;
    }
    if (rest.empty()) {
      place.name = std::move(part);
      place.entry = std::move(entry);
      place.st = st;
      why = Why::kNone;
      return Found::kOpened;
    }
    if (!S_ISDIR(st.st_mode)) return Found::kRefused;
    place.folder = std::move(entry);
  }
  return Found::kRefused;
}

// The checked entry opened for real, and the checking descriptor let go. Through /proc the
// very object is reopened; without /proc its name is opened again and kept only if it is still
// the same file.
Fd Reopen(Place& place, int flags) {
  flags |= O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const std::string self = "/proc/self/fd/" + std::to_string(place.entry.get());
  Fd fd(open(self.c_str(), flags & ~O_NOFOLLOW));
  if (!fd && errno == ENOENT) fd = Fd(openat(place.folder.get(), place.name.c_str(), flags));
  const int error = errno;
  place.entry.Reset();
  struct stat st {};
  if (!fd || fstat(fd.get(), &st) != 0 || st.st_dev != place.st.st_dev ||
      st.st_ino != place.st.st_ino || !S_ISREG(st.st_mode)) {
    errno = fd ? EACCES : error;
    return Fd();
  }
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

class FdFile final : public File {
 public:
  explicit FdFile(Fd fd) : fd_(std::move(fd)) {}

  bool Size(uint64_t& size) override {
    struct stat st {};
    if (fstat(fd_.get(), &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
  }

  bool WriteAt(std::string_view bytes, uint64_t at) override {
    auto offset = static_cast<off_t>(at);
    while (!bytes.empty()) {
      const ssize_t n = pwrite(fd_.get(), bytes.data(), bytes.size(), offset);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
      offset += n;
    }
    return true;
  }

  Room Reserve(uint64_t length) override {
    if (fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0)
      return Room::kTaken;
    return errno == EOPNOTSUPP || errno == ENOSYS ? Room::kUnsupported : Room::kNone;
  }

  bool Cut(uint64_t length) override {
    return ftruncate(fd_.get(), static_cast<off_t>(length)) == 0;
  }
  bool Sync() override { return fsync(fd_.get()) == 0; }

 private:
  Fd fd_;
};

class FdTarget final : public Target {
 public:
  FdTarget(Place place, Fd old) : place_(std::move(place)), temp_("." + place_.name + ".tmp") {
    if (old) old_ = std::make_unique<FdFile>(std::move(old));
  }

  bool Exists() const override { return old_ != nullptr; }
  File* Old() override { return old_.get(); }
  bool HasOtherNames() const override { return old_ && place_.st.st_nlink > 1; }

  bool MayHold(uint64_t size) const override {
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           size <= limit.rlim_cur;
  }

  // Made for us alone: it must not exist yet, not even as a link. A new save's file starts as
  // the new file will be; one that replaces an old file is made readable by nobody, given the
  // old one's owner and then its mode, so that nobody the old file keeps out reads a byte of
  // it. Where the owner cannot be given back (a file of another owner), there is none.
  std::unique_ptr<File> MakeTemporary() override {
    constexpr int kNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const int folder = place_.folder.get();
    const mode_t mode = old_ ? 0 : 0644;
    Fd fd(openat(folder, temp_.c_str(), kNew, mode));
    if (!fd && errno == EEXIST && unlinkat(folder, temp_.c_str(), 0) == 0)
      fd = Fd(openat(folder, temp_.c_str(), kNew, mode));
    if (!fd) {
      why_ = WhyNow();
      return nullptr;
    }
    if (old_ && !GiveBack(fd.get(), place_.st)) {
      DropTemporary();
      return nullptr;
    }
    return std::make_unique<FdFile>(std::move(fd));
  }

  Replaced Replace() override {
    const int folder = place_.folder.get();
    if (renameat(folder, temp_.c_str(), folder, place_.name.c_str()) == 0) return Replaced::kDone;
    // A file that is a mount point of its own (EBUSY), or another file system (EXDEV).
    return errno == EBUSY || errno == EXDEV ? Replaced::kStays : Replaced::kFailed;
  }

  void DropTemporary() override { unlinkat(place_.folder.get(), temp_.c_str(), 0); }
  Why why() const override { return why_; }

 private:
  Place place_;
  std::string temp_;
  std::unique_ptr<FdFile> old_;  // none when there is no old file
  Why why_ = Why::kNone;
};

// The player's folder holding a file it has: their own, or made read-only by the player (left
// so on purpose); a file of someone else's that the player may not write is not theirs.
bool PlayersToKeep(const struct stat& st) { return st.st_uid == geteuid(); }

}  // namespace

Opened OpenForReading(const Folder& folder, const std::string& name) {
  Fd dir;
  Why why = Why::kNone;
  switch (OpenFolder(folder, false, dir, why)) {
    case Reached::kOpen:
      break;
    case Reached::kMissing:
      return {nullptr, Found::kMissing, Why::kNone};
    case Reached::kRefused:
      // A data folder that is not the player's holds nothing of theirs: the defaults serve.
      if (folder.own && why == Why::kRefused) return {nullptr, Found::kMissing, Why::kNone};
      return {nullptr, Found::kRefused, why};
  }
  Place place;
  const Found found = Walk(std::move(dir), name, place, why);
  if (found != Found::kOpened) return {nullptr, found, why};
  // Only a regular file is read: a pipe or a device would stop the game waiting on it.
  if (!S_ISREG(place.st.st_mode)) return {nullptr, Found::kRefused, Why::kRefused};
  Fd fd = Reopen(place, O_RDONLY);
  if (!fd) return {nullptr, Found::kRefused, WhyNow()};
  return {std::make_unique<FdReader>(std::move(fd)), Found::kOpened, Why::kNone};
}

Saving OpenForSaving(const Folder& folder, const std::string& name) {
  Fd dir;
  Why why = Why::kNone;
  if (OpenFolder(folder, true, dir, why) != Reached::kOpen) return {nullptr, why};
  // A link is followed to the file it names, and that file is the one replaced: the link stays.
  Place place;
  const Found found = Walk(std::move(dir), name, place, why);
  if (found == Found::kRefused) return {nullptr, why};
  if (found == Found::kMissing) return {std::make_unique<FdTarget>(std::move(place), Fd()), why};
  // Anything but a regular file is left alone, and so is a file the player made read-only.
  if (!S_ISREG(place.st.st_mode)) return {nullptr, Why::kRefused};
  Fd old = Reopen(place, O_WRONLY);
  if (!old) return {nullptr, WhyNow()};
  return {std::make_unique<FdTarget>(std::move(place), std::move(old)), Why::kNone};
}

bool MaySaveHere(const std::string& name) {
  Fd here(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  const bool folderWritable = faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) == 0;
  Place place;
  Why why = Why::kNone;
  switch (Walk(std::move(here), name, place, why)) {
    case Found::kMissing: {
      // Made where the last link led, or here.
      const std::string self = "/proc/self/fd/" + std::to_string(place.folder.get());
      return faccessat(AT_FDCWD, self.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ||
             (errno == ENOENT && folderWritable);
    }
    case Found::kOpened:
      if (S_ISREG(place.st.st_mode))
        return PlayersToKeep(place.st) || static_cast<bool>(Reopen(place, O_WRONLY));
      return folderWritable;
    case Found::kRefused:
      break;
  }
  return folderWritable;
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

// The player's data folder: $XDG_DATA_HOME/krellix, or ~/.local/share/krellix when the
// variable is unset or not an absolute path.
std::string PlayerDataFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    return std::string(data) + "/krellix";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* entry = getpwuid(geteuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return std::string();
  return std::string(home) + "/.local/share/krellix";
}

}  // namespace platform::system_files
