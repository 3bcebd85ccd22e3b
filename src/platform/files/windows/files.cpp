// The saved files on Windows (files_system.h): finding, reading and writing them with the
// system's wide-character calls, so that a folder named in any language works. A file that
// another program holds a moment (a virus scanner, a backup, an indexer) is tried again a few
// times before it counts as held.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/files/files_system.h"

namespace platform::system_files {
namespace {

// The game's names are UTF-8; the system's are UTF-16.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), n);
  return wide;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                      nullptr, nullptr);
  return narrow;
}

std::wstring Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return Wide(name);
  const std::wstring dir = Wide(folder);
  if (dir.empty()) return std::wstring();
  return dir.back() == L'\\' || dir.back() == L'/' ? dir + Wide(name) : dir + L'\\' + Wide(name);
}

// The file beside `path` that a save is written to first.
std::wstring TempBeside(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L"." + path + L".tmp";
  return path.substr(0, slash + 1) + L"." + path.substr(slash + 1) + L".tmp";
}

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Another program has the file open in a way that keeps us out, for a moment.
bool Held(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Tries `step` until it is done or fails for another reason than a file held by another
// program; a held file is tried again for about two seconds.
template <typename Step>
bool TryWhileHeld(Step step) {
  constexpr int kTries = 40;
  for (int i = 0;; ++i) {
    if (step()) return true;
    if (!Held(GetLastError()) || i + 1 == kTries) return false;
    Sleep(50);
  }
}

// Others may read the saves while the game holds them, and a save may replace them.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenHeld(const std::wstring& path, DWORD access, DWORD share, DWORD how) {
  HANDLE h = INVALID_HANDLE_VALUE;
  TryWhileHeld([&] {
    h = CreateFileW(path.c_str(), access, share, nullptr, how, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h != INVALID_HANDLE_VALUE;
  });
  return h;
}

// True for a handle on a file on a disk (not a console, a pipe or a folder).
bool IsRegularFile(HANDLE h, BY_HANDLE_FILE_INFORMATION* info = nullptr) {
  BY_HANDLE_FILE_INFORMATION own{};
  BY_HANDLE_FILE_INFORMATION& i = info != nullptr ? *info : own;
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &i) &&
         (i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

class HandleReader final : public Reader {
 public:
  explicit HandleReader(HANDLE h) : h_(h) {}
  ~HandleReader() override { CloseHandle(h_); }
  size_t Read(char* into, size_t size) override {
    DWORD n = 0;
    const DWORD chunk = size < (1u << 20) ? static_cast<DWORD>(size) : (1u << 20);
    return ReadFile(h_, into, chunk, &n, nullptr) ? n : 0;
  }

 private:
  HANDLE h_;
};

class HandleFile final : public File {
 public:
  explicit HandleFile(HANDLE h) : h_(h) {}
  ~HandleFile() override { CloseHandle(h_); }

  bool Size(uint64_t& size) override {
    LARGE_INTEGER n{};
    if (!GetFileSizeEx(h_, &n)) return false;
    size = static_cast<uint64_t>(n.QuadPart);
    return true;
  }

  bool WriteAt(std::string_view bytes, uint64_t at) override {
    while (!bytes.empty()) {
      const DWORD chunk = bytes.size() < (1u << 20) ? static_cast<DWORD>(bytes.size()) : (1u << 20);
      OVERLAPPED where{};
      where.Offset = static_cast<DWORD>(at);
      where.OffsetHigh = static_cast<DWORD>(at >> 32);
      DWORD n = 0;
      if (!WriteFile(h_, bytes.data(), chunk, &n, &where) || n == 0) return false;
      bytes.remove_prefix(n);
      at += n;
    }
    return true;
  }

  // The room is made sure of by the shared rule, which writes it out.
  Room Reserve(uint64_t) override { return Room::kUnsupported; }

  bool Cut(uint64_t length) override {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(length);
    return SetFilePointerEx(h_, to, nullptr, FILE_BEGIN) && SetEndOfFile(h_);
  }

  bool Sync() override { return FlushFileBuffers(h_) != 0; }

 private:
  HANDLE h_;
};

// A save goes to a file of its own beside the target, put in the target's place in one step;
// where that cannot be (no file can be made in the folder, or the target has other names that
// must see the save), the shared rule writes it into the target where it stands.
class PathTarget final : public Target {
 public:
  PathTarget(std::wstring path, bool exists, bool otherNames)
      : path_(std::move(path)),
        temp_(TempBeside(path_)),
        exists_(exists),
        otherNames_(otherNames) {}

  bool Exists() const override { return exists_; }

  File* Old() override {
    if (!exists_) return nullptr;
    if (!old_) {
      const HANDLE h =
          OpenHeld(path_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
      if (h == INVALID_HANDLE_VALUE) {
        why_ = Held(GetLastError()) ? Why::kBusy : Why::kRefused;
        return nullptr;
      }
      old_ = std::make_unique<HandleFile>(h);
      if (!IsRegularFile(h)) old_.reset();
    }
    return old_.get();
  }

  bool HasOtherNames() const override { return otherNames_; }
  bool MayHold(uint64_t) const override { return true; }

  std::unique_ptr<File> MakeTemporary() override {
    HANDLE h = CreateNew();
    // What a killed save left behind is cleared away, if we may.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS &&
        DeleteFileW(temp_.c_str()))
      h = CreateNew();
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<HandleFile>(h);
  }

  // One rename, replacing the old file: a file's name always names a whole file, the old or
  // the new. (ReplaceFileW would carry the old file's attributes over, but under wine a save
  // ended inside it leaves the name empty.)
  Replaced Replace() override {
    const DWORD how = MOVEFILE_WRITE_THROUGH | (exists_ ? MOVEFILE_REPLACE_EXISTING : 0);
    const bool done =
        TryWhileHeld([&] { return MoveFileExW(temp_.c_str(), path_.c_str(), how) != 0; });
    if (!done && Held(GetLastError())) why_ = Why::kBusy;
    return done ? Replaced::kDone : Replaced::kFailed;
  }

  void DropTemporary() override { DeleteFileW(temp_.c_str()); }
  Why why() const override { return why_; }

 private:
  HANDLE CreateNew() const {
    return CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }

  std::wstring path_, temp_;
  bool exists_, otherNames_;
  std::unique_ptr<HandleFile> old_;
  Why why_ = Why::kNone;
};

// The folder made, with any missing folders on the way.
bool MakeFolders(const std::wstring& folder) {
  if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
    return true;
  if (GetLastError() != ERROR_PATH_NOT_FOUND) return false;
  const auto slash = folder.find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash == 0 || !MakeFolders(folder.substr(0, slash)))
    return false;
  return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool MayWriteFolder(const std::wstring& folder) {
  // Permissions on Windows are lists that only the system can weigh: a file made there and
  // gone again when closed tells.
  std::wstring dir = folder;
  if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  const std::wstring probe = dir + L".krellix-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

Opened OpenForReading(const Folder& folder, const std::string& name) {
  const std::wstring path = Join(folder.path, name);
  if (path.empty()) return {nullptr, Found::kRefused, Why::kRefused};
  const HANDLE h = OpenHeld(path, GENERIC_READ, kShareAll, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (Missing(error)) return {nullptr, Found::kMissing, Why::kNone};
    return {nullptr, Found::kRefused, Held(error) ? Why::kBusy : Why::kRefused};
  }
  // Only a file on a disk is read: anything else could stop the game waiting on it.
  if (!IsRegularFile(h)) {
    CloseHandle(h);
    return {nullptr, Found::kRefused, Why::kRefused};
  }
  return {std::make_unique<HandleReader>(h), Found::kOpened, Why::kNone};
}

Saving OpenForSaving(const Folder& folder, const std::string& name) {
  // The player's data folder is made when something is first saved there.
  if (folder.own && !MakeFolders(Wide(folder.path))) return {nullptr, Why::kRefused};
  const std::wstring path = Join(folder.path, name);
  if (path.empty()) return {nullptr, Why::kRefused};
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!Missing(GetLastError())) return {nullptr, Why::kRefused};
    return {std::make_unique<PathTarget>(path, false, false), Why::kNone};
  }
  // A folder is left alone, and so is a file the player made read-only.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    return {nullptr, Why::kRefused};
  // Opening it for writing, and changing nothing yet, tells whether the player may write it.
  const HANDLE h = OpenHeld(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE)
    return {nullptr, Held(GetLastError()) ? Why::kBusy : Why::kRefused};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = IsRegularFile(h, &info);
  CloseHandle(h);
  if (!regular) return {nullptr, Why::kRefused};
  // A file that has other names (hard links) is written where it stands: a new file put in
  // its place would leave those names with the old bytes.
  return {std::make_unique<PathTarget>(path, true, info.nNumberOfLinks > 1), Why::kNone};
}

bool MaySaveHere(const std::string& name) {
  const std::wstring path = Wide(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return MayWriteFolder(L".");
  // A file the player made read-only in a folder of theirs stays so, where it is.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return MayWriteFolder(L".");
  const HANDLE h = OpenHeld(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return Held(GetLastError());
  CloseHandle(h);
  return true;
}

bool MakeProgramFolderCurrent() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return false;
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // a long path: the name was cut short
  }
  const auto slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return false;
  path.resize(slash + 1);
  return SetCurrentDirectoryW(path.c_str()) != 0;
}

// %LOCALAPPDATA%\Krellix: the player's own files on this machine, kept out of the roaming
// profile (they are a high-score table and two settings of this installation).
std::string PlayerDataFolder() {
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (n <= 1) return std::string();
  std::wstring base(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), n);
  if (got == 0 || got >= n) return std::string();
  base.resize(got);
  if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
  return Utf8(base + L"Krellix");
}

}  // namespace platform::system_files
