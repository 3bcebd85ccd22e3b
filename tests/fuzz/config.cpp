// "config" as any bytes, read as at start-up with and without a joypad: both flags must be
// the big-endian integers of the first eight bytes (missing bytes 0), the joypad flag cleared
// without a joypad, and the file written back must be exactly those eight bytes.
#include <string>

#include "devices/saved_files.h"
#include "fuzz_check.h"
#include "support/test_world.h"

namespace {

int32_t IntAt(const uint8_t* data, size_t size, size_t at) {
  uint32_t value = 0;
  for (size_t i = at; i < at + 4; ++i) value = value << 8 | (i < size ? data[i] : 0u);
  return static_cast<int32_t>(value);
}

std::string BigEndian(int32_t a, int32_t b) {
  std::string bytes;
  for (const int32_t v : {a, b})
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<char>(static_cast<uint32_t>(v) >> shift));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TestWorld world;
  Game& g = world.g;
  world.folder.Write("config", std::string(reinterpret_cast<const char*>(data), size));
  for (const int32_t joypads : {0, 1}) {
    g.joypadCount = joypads;
    g.musicOn = 1;
    g.joypadEnable = 0;
    ReadConfig(g);
    const int32_t music = IntAt(data, size, 0);
    const int32_t joypad = joypads == 0 ? 0 : IntAt(data, size, 4);
    FUZZ_CHECK(g.musicOn == music);
    FUZZ_CHECK(g.joypadEnable == joypad);

    WriteConfig(g);
    FUZZ_CHECK(world.folder.Read("config") == BigEndian(music, joypad));
    ReadConfig(g);
    FUZZ_CHECK(g.musicOn == music && g.joypadEnable == joypad);
    world.folder.Write("config", std::string(reinterpret_cast<const char*>(data), size));
  }
  return 0;
}
