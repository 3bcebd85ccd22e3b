// A mode list given beforehand, in place of the desktops': the tests of the depth search and
// of the refresh-rate choice run on it. The platform makes it when PlatformOptions::modes is
// set; the window itself is still the real one.
#pragma once
#include <utility>
#include <vector>

#include "platform/display/display.h"

namespace platform {

class GivenModes final : public ModeList {
 public:
  explicit GivenModes(std::vector<DisplayMode> modes) : modes_(std::move(modes)) {}
  std::vector<DisplayMode> Read() override { return modes_; }

 private:
  std::vector<DisplayMode> modes_;
};

}  // namespace platform
