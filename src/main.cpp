// Krellix: the program takes nothing from its command line; of its environment, only where
// the player's data folder is (files.h), and where to tell a test what it did
// (platform/system/report.h).
#include <utility>

#include "platform/platform.h"
#include "platform/system/fatal.h"
#include "platform/system/session.h"
#include "shell/game.h"
#include "shell/startup.h"

int main() {
  platform::WatchMemory();
  platform::KeepStandardStreamsOpen();
  platform::PrepareProcess();
  platform::PlatformOptions options;
  // Without its own folder the game keeps nothing, rather than write wherever it was started.
  if (platform::Files::MakeAppDirCurrent()) {
    // Beside the program when the player could save there, else in the player's data folder.
    platform::SaveFolders folders = platform::Files::ChooseFolders();
    options.folder = std::move(folders.folder);
    options.defaults = std::move(folders.defaults);
    options.ownFolder = folders.own;
  } else {
    options.folder.clear();
  }
  platform::Platform platform(options);
  Game game(platform);
  return RunGame(game);
}
