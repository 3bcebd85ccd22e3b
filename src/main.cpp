// Krellix: the program takes nothing from its command line or environment.
#include "platform/platform.h"
#include "shell/game.h"
#include "shell/startup.h"

int main() {
  platform::Files::MakeAppDirCurrent();
  platform::Platform platform(platform::PlatformOptions{});
  Game game(platform);
  return RunGame(game);
}
