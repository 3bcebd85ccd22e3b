/*
 * Keeps a list of named byte blocks and turns a path into bytes in two steps. LocateAsset decides
 * where the bytes lie without reading them; ReadAsset then views, awaits or loads them.
 */
#include "platform/files/assets.h"

#include <fstream>
#include <iterator>

namespace platform {

bool AssetStore::Register(std::string path, const uint8_t* data, size_t size) {
  if (Find(path)) return false;
  entries_.push_back({std::move(path), data, size});
  return true;
}

std::optional<Bytes> AssetStore::Find(std::string_view path) const {
  // A linear search, run by Register too, so each added entry makes both slower.
  for (const Entry& e : entries_)
    if (e.path == path) return Bytes(e.data, e.size);
  return std::nullopt;
}

AssetSource LocateAsset(const AssetStore& store, std::string_view path) {
  constexpr std::string_view kPrefix = "incbin::";
  if (path.starts_with(kPrefix)) {
    const std::string_view stored = path.substr(kPrefix.size());
    std::optional<Bytes> found = store.Find(stored);
    if (!found && FetchedApart(stored)) return {std::nullopt, "", std::string(stored)};
    // With nothing found all three fields are empty, which ReadAsset answers with empty
    // AssetBytes.
    return {found, "", ""};
  }
  return {std::nullopt, std::string(path), ""};
}

AssetBytes ReadAsset(const AssetSource& source) {
  if (source.embedded) return AssetBytes(*source.embedded);
  if (!source.fetched.empty()) {
    std::optional<std::vector<uint8_t>> bytes = AwaitFetched(source.fetched);
    return bytes ? AssetBytes(std::move(*bytes)) : AssetBytes();
  }
  if (source.file.empty()) return AssetBytes();
  std::ifstream in(source.file, std::ios::binary);
  if (!in) return AssetBytes();
  // A file of zero bytes still counts as present: has_value() is true with an empty view.
  return AssetBytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

AssetBytes ReadAsset(const AssetStore& store, std::string_view path) {
  return ReadAsset(LocateAsset(store, path));
}

}  // namespace platform
