// The asset store: named byte blocks that are part of the program. Filled once at start-up;
// read by the picture and sound loaders through paths of the form "incbin::gfx/ship.png".
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// An asset's bytes: the program's own are seen where they lie (they never move or go), a
// file's are read and kept here. Empty when the asset is missing. It moves but is not
// copied: a moved vector keeps its buffer, so the view stays on it.
class AssetBytes {
 public:
  AssetBytes() = default;
  explicit AssetBytes(Bytes embedded) : bytes_(embedded) {}
  explicit AssetBytes(std::vector<uint8_t> read) : read_(std::move(read)), bytes_(Bytes(read_)) {}
  AssetBytes(AssetBytes&&) = default;
  AssetBytes& operator=(AssetBytes&&) = default;
  AssetBytes(const AssetBytes&) = delete;
  AssetBytes& operator=(const AssetBytes&) = delete;

  bool has_value() const { return bytes_.has_value(); }
  explicit operator bool() const { return has_value(); }
  Bytes operator*() const { return *bytes_; }

 private:
  std::vector<uint8_t> read_;
  std::optional<Bytes> bytes_;
};

// Where a path's bytes lie, found without reading them: "incbin::<p>" is the store's entry
// <p>; any other path is a file on disk (an artist's replacement, or a test's damaged copy).
struct AssetSource {
  std::optional<Bytes> embedded;
  std::string file;     // empty, with nothing embedded: missing
  std::string fetched;  // or the store's path of an asset the system fetches apart
};
AssetSource LocateAsset(const AssetStore& store, std::string_view path);

// What a loader reads for a path, or for a source found before.
AssetBytes ReadAsset(const AssetSource& source);
AssetBytes ReadAsset(const AssetStore& store, std::string_view path);

// What each system gives the store (files/desktop/assets.cpp, files/web/assets.cpp): the
// browser's page fetches the music and the sounds apart from the program, so that the first
// picture does not wait for them; on the desktops every asset is built in.
// True when the store's path `stored`, not built in, is fetched apart.
bool FetchedApart(std::string_view stored);
// Waits for a fetched asset's bytes (the page's thread goes on meanwhile); none when it could
// not be had.
std::optional<std::vector<uint8_t>> AwaitFetched(std::string_view stored);

// The program's own assets, in their registration order (generated at build time).
struct EmbeddedAsset {
  const char* path;
  const uint8_t* data;
  size_t size;
};
std::span<const EmbeddedAsset> EmbeddedAssets();

}  // namespace platform
