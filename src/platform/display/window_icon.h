// The picture the window shows in the task bar and the window list: the desktop icon at
// 64 px, built into the program, so it shows before (and without) any installation.
#pragma once
#include <memory>

#include "platform/display/image.h"

namespace platform {

// Null only if the built-in picture were damaged.
std::unique_ptr<Picture> WindowIconPicture();

}  // namespace platform
