// A fresh game over a fresh platform for one test: scripted clock, no display or sound unless
// asked, the program's own assets registered, and a seeded Rand. Files go to a temporary
// folder that is removed afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/clock_scripted.h"
#include "platform/testing/input_scripted.h"
#include "shell/game.h"
#include "shell/startup.h"

struct TestWorldOptions {
  bool video = false;  // SDL video on its headless driver (needed to open the display)
  bool audio = false;  // try a sound output (SDL_AUDIODRIVER picks the driver)
  int32_t seed = 1;
  int32_t mixRate = 0;  // above 0: a stereo mixer the test runs by hand (ManualAudio)
  std::optional<std::vector<platform::DisplayMode>> modes{};  // the desktops' when not given
};

class TempFolder {
 public:
  // A folder made new for the test: a name already there is never taken.
  TempFolder() {
    std::random_device random;
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    for (std::error_code ec; path_.empty();) {
      const std::filesystem::path p = temp / ("krellix-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(p, ec)) path_ = p.string();
    }
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

 private:
  std::string path_;
};

struct TestWorld {
  explicit TestWorld(TestWorldOptions options = {})
      : pf(MakeOptions(options, folder.path())), g(pf) {
    RegisterAssets(g);
    g.rnd.SeedRnd(options.seed);
  }

  static platform::PlatformOptions MakeOptions(const TestWorldOptions& o, const std::string& dir) {
    platform::PlatformOptions p;
    p.folder = dir;
    p.scriptedClock = true;
    p.scriptedInput = true;
    p.initVideo = o.video;
    p.openAudio = o.audio;
    p.manualMixRate = o.mixRate;
    p.modes = o.modes;
    return p;
  }

  void Press(int32_t key) { input.Feed({platform::InputEvent::kKeyDown, key, false}); }
  void Release(int32_t key) { input.Feed({platform::InputEvent::kKeyUp, key, false}); }
  void Type(const std::string& text) {
    for (unsigned char c : text) input.Feed({platform::InputEvent::kChar, c, false});
  }

  TempFolder folder;  // made before the platform, removed after it
  platform::Platform pf;
  Game g;
  platform::ScriptedClock& clock = platform::Scripted(pf.clock);  // the test moves time
  platform::ScriptedInput& input = platform::Scripted(pf.input);  // and hands in events
};
