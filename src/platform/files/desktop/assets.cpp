// The asset store on the desktops: every asset is built into the program.
#include "platform/files/assets.h"

namespace platform {

bool FetchedApart(std::string_view) { return false; }

std::optional<std::vector<uint8_t>> AwaitFetched(std::string_view) { return std::nullopt; }

}  // namespace platform
