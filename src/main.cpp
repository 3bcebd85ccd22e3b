// Krellix: the program takes nothing from its command line or environment.
#include "platform/fatal.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "shell/game.h"
#include "shell/startup.h"

int main() {
  platform::WatchMemory();
  platform::KeepStandardStreamsOpen();
  platform::PrepareProcess();
  platform::PlatformOptions options;
  // Without its own folder the game keeps nothing, rather than write wherever it was started.
  if (!platform::Files::MakeAppDirCurrent()) options.folder.clear();
  platform::Platform platform(options);
  Game game(platform);
  return RunGame(game);
}
