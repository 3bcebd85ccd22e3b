/*
 * Keeps a list of named byte blocks, scanned from the front on each lookup, and turns a path into
 * an owned copy of its bytes.
 */
#include "platform/assets.h"

#include <fstream>
#include <iterator>

namespace platform {

bool AssetStore::Register(std::string path, const uint8_t* data, size_t size) {
  if (Find(path)) return false;
  entries_.push_back({std::move(path), data, size});
  return true;
}

std::optional<Bytes> AssetStore::Find(std::string_view path) const {
  for (const Entry& e : entries_)
    if (e.path == path) return Bytes(e.data, e.size);
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadAsset(const AssetStore& store, std::string_view path) {
  constexpr std::string_view kPrefix = "incbin::";
  if (path.starts_with(kPrefix)) {
    auto bytes = store.Find(path.substr(kPrefix.size()));
    // A prefixed path missing from the store ends here and never falls through to the disk.
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
  }
  std::ifstream in(std::string(path), std::ios::binary);
  if (!in) return std::nullopt;
  // An empty file gives an empty vector, distinct from the nullopt of one that cannot be opened.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace platform
