// The saved files on Windows: finding, reading and replacing them with the system's wide-
// character calls, so that a folder named in any language works (files_system.h).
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

// Others may read the saves while the game holds them, and a save may replace them.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// True for a handle on a file on a disk (not a console, a pipe or a folder).
bool IsRegularFile(HANDLE h, BY_HANDLE_FILE_INFORMATION* info = nullptr) {
  BY_HANDLE_FILE_INFORMATION own{};
  BY_HANDLE_FILE_INFORMATION& i = info != nullptr ? *info : own;
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &i) &&
         (i.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() < (1u << 20) ? static_cast<DWORD>(bytes.size()) : (1u << 20);
    DWORD n = 0;
    if (!WriteFile(h, bytes.data(), chunk, &n, nullptr) || n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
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

// A save goes to a file of its own beside the target, put in the target's place in one step;
// where that cannot be (no file can be made in the folder, or the target has other names that
// must see the save), it is written into the target where it stands.
class ReplacingSaver final : public Saver {
 public:
  ReplacingSaver(std::wstring target, bool exists, bool inPlace)
      : target_(std::move(target)), exists_(exists), inPlace_(inPlace) {}

  bool Save(std::string_view bytes) override {
    if (done_) return false;
    done_ = true;
    if (!inPlace_) {
      const std::wstring temp = TempBeside(target_);
      HANDLE h = CreateNew(temp);
      // What a killed save left behind is cleared away, if we may.
      if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS &&
          DeleteFileW(temp.c_str()))
        h = CreateNew(temp);
      if (h != INVALID_HANDLE_VALUE) return SaveThrough(h, temp, bytes);
    }
    return SaveInPlace(bytes);
  }

 private:
  static HANDLE CreateNew(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }

  bool SaveThrough(HANDLE h, const std::wstring& temp, std::string_view bytes) {
    bool ok = WriteAll(h, bytes) && FlushFileBuffers(h);
    ok = CloseHandle(h) && ok;
    // The old file gives the new one its attributes and permissions as it is replaced; where
    // that cannot be done (a file system without them), a plain replacing rename serves.
    if (ok && exists_)
      ok = ReplaceFileW(target_.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                        nullptr, nullptr) ||
           MoveFileExW(temp.c_str(), target_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    else if (ok)
      ok = MoveFileExW(temp.c_str(), target_.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
  }

  bool SaveInPlace(std::string_view bytes) {
    const HANDLE h =
        CreateFileW(target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    exists_ ? OPEN_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = IsRegularFile(h) && SetEndOfFile(h) && WriteAll(h, bytes) && FlushFileBuffers(h);
    ok = CloseHandle(h) && ok;
    return ok;
  }

  std::wstring target_;
  bool exists_;
  bool inPlace_;
  bool done_ = false;
};

}  // namespace

Opened OpenForReading(const std::string& folder, const std::string& name) {
  const std::wstring path = Join(folder, name);
  if (path.empty()) return {nullptr, Found::kRefused};
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return {nullptr, Missing(GetLastError()) ? Found::kMissing : Found::kRefused};
  // Only a file on a disk is read: anything else could stop the game waiting on it.
  if (!IsRegularFile(h)) {
    CloseHandle(h);
    return {nullptr, Found::kRefused};
  }
  return {std::make_unique<HandleReader>(h), Found::kOpened};
}

std::unique_ptr<Saver> OpenForSaving(const std::string& folder, const std::string& name) {
  const std::wstring path = Join(folder, name);
  if (path.empty()) return nullptr;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!Missing(GetLastError())) return nullptr;
    return std::make_unique<ReplacingSaver>(path, false, false);
  }
  // A folder is left alone, and so is a file the player made read-only.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return nullptr;
  // Opening it for writing, and changing nothing yet, tells whether the player may write it.
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = IsRegularFile(h, &info);
  CloseHandle(h);
  if (!regular) return nullptr;
  // A file that has other names (hard links) is written where it stands: a new file put in
  // its place would leave those names with the old bytes.
  return std::make_unique<ReplacingSaver>(path, true, info.nNumberOfLinks > 1);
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

bool MayWriteFolder(const std::string& folder) {
  // Permissions on Windows are lists that only the system can weigh: a file made there and
  // gone again when closed tells.
  std::wstring dir = folder.empty() || folder == "." ? std::wstring(L".") : Wide(folder);
  if (dir.empty()) return false;
  if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  const std::wstring probe = dir + L".krellix-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

std::string PlayerDataFolder() { return std::string(); }

}  // namespace platform::system_files
