// The Windows program as a player meets it: krellix.exe under wine on the same virtual desktop
// as the Linux scenarios, in a folder whose name has letters outside ASCII, its sound played
// through the system's output into ALSA's file plugin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "player.h"
#include "x_session.h"

namespace e2e {
namespace {

// Everything the program plays goes to `sound.raw` in a folder of its own (ALSA reads a list
// of configuration files split at blanks, so it cannot be the session's), as 32-bit float
// stereo at the pace of a real output.
class SoundRecorder {
 public:
  SoundRecorder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "krellix-sound-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    std::ofstream(folder_ + "/asound.conf")
        << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" << folder_
        << "/sound.raw\"\n  format \"raw\"\n}\n";
  }
  ~SoundRecorder() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::map<std::string, std::string> env() const {
    return {{"ALSA_CONFIG_PATH", folder_ + "/asound.conf"}};
  }
  std::string Recorded() const {
    std::ifstream in(folder_ + "/sound.raw", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string folder_;
};

// The recorded sound's loudest sample and its root mean square.
std::pair<double, double> Loudness(const std::string& raw) {
  double peak = 0, sum = 0;
  const size_t n = raw.size() / sizeof(float);
  for (size_t i = 0; i < n; ++i) {
    float v = 0;
    std::memcpy(&v, raw.data() + i * sizeof(float), sizeof v);
    peak = std::max(peak, double(std::fabs(v)));
    sum += double(v) * double(v);
  }
  return {peak, n == 0 ? 0.0 : std::sqrt(sum / double(n))};
}

TEST(Windows, APlayerPlaysSavesAndFindsTheSavesAgain) {
  std::string config, scores;
  {
    XSession x("windows, first run", {}, WindowsProgram());
    const SoundRecorder sound;
    x.StartGame("", sound.env());
    SkipIntro(x);
    x.Screenshot("windows_title.png");
    x.Tap("space");
    x.WaitFor("Space starts a game", Playfield);
    EXPECT_EQ(MoveTheCannon(x, "Right", +1), "") << x.Step("Right arrow moves the cannon right");
    EXPECT_EQ(MoveTheCannon(x, "Left", -1), "") << x.Step("Left arrow moves the cannon left");
    x.Screenshot("windows_playfield.png");
    x.Tap("Escape");
    x.WaitFor("Escape ends the game: \"GAME OVER\"", GameOverText);
    // Nothing was shot, so the score of 0 makes no row and the countdown ends on the title.
    x.WaitFor("the countdown leads back to the title", LastScoreLine, 30);
    x.Tap("m");
    x.Settle();
    QuitFromTitle(x);
    config = x.ReadFile("config");
    scores = x.ReadFile("scores");
    EXPECT_EQ(config, std::string(8, '\0'))
        << x.Step("config beside krellix.exe holds music off, joypad off");
    EXPECT_EQ(scores, DefaultScores())
        << x.Step("scores beside krellix.exe holds the default table");

    const std::string played = sound.Recorded();
    const auto [peak, rms] = Loudness(played);
    EXPECT_GT(played.size(), 44100u * 8u) << "less than a second of sound was played";
    EXPECT_GT(peak, 0.05) << "the recorded sound is silent";
    EXPECT_GT(rms, 0.001) << "the recorded sound is silent";
  }
  // Started again over what the first run saved: M turns the music back on, and this second
  // save replaces the first.
  XSession x("windows, second run", {}, WindowsProgram());
  x.WriteFile("config", config);
  x.WriteFile("scores", scores);
  const SoundRecorder sound;
  x.StartGame("", sound.env());
  SkipIntro(x);
  x.Tap("m");
  x.Settle();
  QuitFromTitle(x);
  EXPECT_EQ(x.ReadFile("config"), kConfigDefault) << x.Step("the second save is there");
  EXPECT_EQ(x.ReadFile("scores"), DefaultScores()) << x.Step("scores saved again, unchanged");
}

}  // namespace
}  // namespace e2e
