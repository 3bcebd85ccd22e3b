// The saved files in the browser: kept byte for byte in the page's IndexedDB store, which the
// page reads before the game starts and writes as each file is saved (krellix-page.js). The
// folder is the page's own; a name is the key of its bytes.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/files/files_system.h"

namespace platform::system_files {
namespace {

// The stored file's length, or -1 when there is none.
// clang-format off
EM_JS(int, krellix_saved_size, (const char* name), {
  const bytes = Module.krellixSaved && Module.krellixSaved.get(UTF8ToString(name));
  return bytes ? bytes.length : -1;
});
// clang-format on

// clang-format off
EM_JS(void, krellix_saved_copy, (const char* name, char* into),
      { HEAPU8.set(Module.krellixSaved.get(UTF8ToString(name)), into); });

// Keeps a copy of the bytes under the name, here and in IndexedDB.
EM_JS(int, krellix_save, (const char* name, const char* bytes, int size), {
  if (!Module.krellixSave) return 0;
  Module.krellixSave(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
  return 1;
});
// clang-format on

class BytesReader final : public Reader {
 public:
  explicit BytesReader(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t Read(char* into, size_t size) override {
    const size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

class StoreSaver final : public Saver {
 public:
  explicit StoreSaver(std::string name) : name_(std::move(name)) {}
  bool Save(std::string_view bytes) override {
    return krellix_save(name_.c_str(), bytes.data(), static_cast<int>(bytes.size())) != 0;
  }

 private:
  std::string name_;
};

}  // namespace

Opened OpenForReading(const std::string&, const std::string& name) {
  const int size = krellix_saved_size(name.c_str());
  if (size < 0) return {nullptr, Found::kMissing};
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) krellix_saved_copy(name.c_str(), bytes.data());
  return {std::make_unique<BytesReader>(std::move(bytes)), Found::kOpened};
}

std::unique_ptr<Saver> OpenForSaving(const std::string&, const std::string& name) {
  return std::make_unique<StoreSaver>(name);
}

bool MakeProgramFolderCurrent() { return true; }

bool MayWriteFolder(const std::string&) { return true; }

std::string PlayerDataFolder() { return "."; }

}  // namespace platform::system_files
