// The window as the desktop's task bar shows it, on SDL's offscreen driver: the title is the
// application title, and the built-in icon is the desktop icon's 64 px picture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display/sdl_internals.h"
#include "platform/display/window_icon.h"
#include "platform/platform.h"

namespace platform {
namespace {

TEST(Window, CarriesTheApplicationTitleSetBeforeOrAfterItOpens) {
  PlatformOptions options;
  options.openAudio = false;
  Platform pf(options);
  pf.SetAppTitle("Krellix");
  ASSERT_TRUE(pf.display.Graphics(1024, 768, 32, 0, 0)) << pf.display.LastError();
  SDL_Window* window = pf.display.internals()->window;
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Krellix");
  pf.SetAppTitle("Krellix again");
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Krellix again");
}

TEST(Window, TheBuiltInIconIsTheDesktopIconAt64Pixels) {
  const std::unique_ptr<Picture> icon = WindowIconPicture();
  ASSERT_NE(icon, nullptr);
  std::ifstream in(KRELLIX_SOURCE_DIR "/desktop/icons/hicolor/64x64/apps/krellix.png",
                   std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const std::unique_ptr<Picture> desktop = DecodePng(bytes);
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(icon->width, 64);
  EXPECT_EQ(icon->height, 64);
  EXPECT_TRUE(icon->hasAlpha);
  EXPECT_EQ(icon->pixels, desktop->pixels);
}

}  // namespace
}  // namespace platform
