// The saved files in the browser: kept byte for byte in the page's IndexedDB store, which the
// page reads before the game starts and writes as each file is saved (krellix-page.js). The
// folder is the page's own; a name is the key of its bytes. The store takes a file's bytes
// whole in one step, so a save's own file is gathered in memory and handed over as it takes
// the old one's place.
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

// The save's own file: bytes in memory until they are stored.
class BytesFile final : public File {
 public:
  explicit BytesFile(std::string& bytes) : bytes_(bytes) {}
  bool Size(uint64_t& size) override {
    size = bytes_.size();
    return true;
  }
  bool WriteAt(std::string_view bytes, uint64_t at) override {
    if (bytes_.size() < at + bytes.size()) bytes_.resize(static_cast<size_t>(at + bytes.size()));
    std::memcpy(bytes_.data() + at, bytes.data(), bytes.size());
    return true;
  }
  Room Reserve(uint64_t) override { return Room::kTaken; }
  bool Cut(uint64_t length) override {
    bytes_.resize(static_cast<size_t>(length));
    return true;
  }
  bool Sync() override { return true; }

 private:
  std::string& bytes_;
};

class StoreTarget final : public Target {
 public:
  explicit StoreTarget(std::string name) : name_(std::move(name)) {}
  bool Exists() const override { return false; }  // never written where it stands
  File* Old() override { return nullptr; }
  bool HasOtherNames() const override { return false; }
  bool MayHold(uint64_t) const override { return true; }
  std::unique_ptr<File> MakeTemporary() override {
    bytes_.clear();
    return std::make_unique<BytesFile>(bytes_);
  }
  Replaced Replace() override {
    return krellix_save(name_.c_str(), bytes_.data(), static_cast<int>(bytes_.size())) != 0
               ? Replaced::kDone
               : Replaced::kFailed;
  }
  void DropTemporary() override { bytes_.clear(); }
  Why why() const override { return Why::kNone; }

 private:
  std::string name_;
  std::string bytes_;
};

}  // namespace

Opened OpenForReading(const Folder&, const std::string& name) {
  const int size = krellix_saved_size(name.c_str());
  if (size < 0) return {nullptr, Found::kMissing, Why::kNone};
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) krellix_saved_copy(name.c_str(), bytes.data());
  return {std::make_unique<BytesReader>(std::move(bytes)), Found::kOpened, Why::kNone};
}

Saving OpenForSaving(const Folder&, const std::string& name) {
  return {std::make_unique<StoreTarget>(name), Why::kNone};
}

bool MaySaveHere(const std::string&) { return true; }

bool MakeProgramFolderCurrent() { return true; }

std::string PlayerDataFolder() { return "."; }

}  // namespace platform::system_files
