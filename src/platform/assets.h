// The asset store: named byte blocks that are part of the program. Filled once at start-up;
// read by the picture and sound loaders through paths of the form "incbin::gfx/ship.png".
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::span<const uint8_t>;

class AssetStore {
 public:
  // Records where the bytes lie (nothing is copied). A path already present is refused
  // (returns false) and the first entry stands.
  bool Register(std::string path, const uint8_t* data, size_t size);
  // Exact, case-sensitive whole-path lookup.
  std::optional<Bytes> Find(std::string_view path) const;
  size_t size() const { return entries_.size(); }
  const std::string& PathAt(size_t i) const { return entries_[i].path; }

 private:
  struct Entry {
    std::string path;
    const uint8_t* data;
    size_t size;
  };
  std::vector<Entry> entries_;
};

// What a loader reads for a path: "incbin::<p>" is the store's entry <p>; any other path is
// a file on disk (an artist's replacement, or a test's damaged copy). Empty when missing.
std::optional<std::vector<uint8_t>> ReadAsset(const AssetStore& store, std::string_view path);

// Where a path's bytes lie, found without reading them: in the program itself (the store's
// entries point at data that never moves or goes), or in a file on disk, read when wanted.
struct AssetSource {
  std::optional<Bytes> embedded;
  std::string file;  // empty, with nothing embedded: missing
};
AssetSource LocateAsset(const AssetStore& store, std::string_view path);
std::optional<std::vector<uint8_t>> ReadAsset(const AssetSource& source);

// The program's own assets, in their registration order (generated at build time).
struct EmbeddedAsset {
  const char* path;
  const uint8_t* data;
  size_t size;
};
std::span<const EmbeddedAsset> EmbeddedAssets();

}  // namespace platform
