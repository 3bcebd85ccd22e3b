// The Windows program as a player meets it: krellix.exe under wine on the same virtual desktop
// as the Linux scenarios, in a folder whose name has letters outside ASCII, its sound played
// through the system's output into ALSA's file plugin; and installed by the setup program,
// started from its Start-menu entry and uninstalled again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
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

#ifdef KRELLIX_WINDOWS_SETUP
// The setup program is tried in a wine folder of its own, apart from the one the archive's
// program plays in, so that what it installs and leaves behind never meets the other scenarios.
const std::string kSetupPrefix = std::string(KRELLIX_WINEPREFIX) + "-setup";

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a Windows program (or wine.sh's --ended) to its end in the setup's wine folder, without
// a display: its exit status, and what it wrote in `out`.
int Wine(const std::vector<std::string>& args, std::string* out = nullptr) {
  std::string command =
      "env -u DISPLAY KRELLIX_WINEPREFIX=" + Quoted(kSetupPrefix) + " " + Quoted(KRELLIX_WINE_SH);
  for (const std::string& a : args) command += " " + Quoted(a);
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  std::string text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) text.append(chunk, n);
  const int status = pclose(p);
  if (out != nullptr) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder that Windows names by a variable (%LOCALAPPDATA%), as a Windows path.
std::string WindowsFolder(const std::string& variable) {
  std::string out;
  Wine({"cmd", "/c", "echo %" + variable + "%"}, &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
}

// Where a path on the wine folder's drive C: lies on Linux.
std::filesystem::path OnLinux(std::string windowsPath) {
  if (windowsPath.size() < 3 ||
      (windowsPath.compare(0, 3, "C:\\") != 0 && windowsPath.compare(0, 3, "c:\\") != 0))
    return {};
  std::string rest = windowsPath.substr(3);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return std::filesystem::path(kSetupPrefix) / "drive_c" / rest;
}

// A value of a registry key as `reg query` lists it ("    Name    REG_SZ    value"); empty when
// the key or the value is missing.
std::string RegistryValue(const std::string& key, const std::string& name) {
  std::string listing;
  if (Wine({"reg", "query", key}, &listing) != 0) return "";
  size_t at = 0;
  while ((at = listing.find("    " + name + "    ", at)) != std::string::npos) {
    const size_t line = listing.rfind('\n', at);
    if (line == std::string::npos ? at == 0 : line + 1 == at) break;
    ++at;
  }
  if (at == std::string::npos) return "";
  const size_t type = listing.find("REG_", at);
  const size_t value = listing.find("    ", type);
  const size_t end = listing.find('\n', value);
  if (type == std::string::npos || value == std::string::npos) return "";
  return listing.substr(value + 4, end == std::string::npos ? std::string::npos : end - value - 4);
}

constexpr const char* kUninstallKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Krellix";

// Uninstalls as Apps & features does when told to ask nothing: the entry's own quiet command.
void UninstallQuietly(const std::string& hive) {
  const std::string quiet = RegistryValue(hive + kUninstallKey, "QuietUninstallString");
  ASSERT_EQ(quiet.rfind('"', 0), 0u) << "the uninstaller's command is not a quoted path: " << quiet;
  const size_t close = quiet.find('"', 1);
  ASSERT_NE(close, std::string::npos) << quiet;
  std::vector<std::string> command{quiet.substr(1, close - 1)};
  std::string word;
  for (size_t i = close + 1; i <= quiet.size(); ++i) {
    if (i == quiet.size() || quiet[i] == ' ') {
      if (!word.empty()) command.push_back(word);
      word.clear();
    } else {
      word += quiet[i];
    }
  }
  std::string out;
  EXPECT_EQ(Wine(command, &out), 0) << out;
  // The uninstaller runs on from a copy of itself: done once no program of the folder is left.
  Wine({"--ended"});
}

// What one installation looks like from outside: its folder, its Start-menu entry and its
// entry in Apps & features, all in the machine's part (HKLM) or the player's (HKCU).
struct Installation {
  std::string hive;
  std::filesystem::path folder, shortcut;
};

// Runs the setup program silently with the given switches and checks what it made.
Installation InstallQuietly(const std::vector<std::string>& switches, const std::string& hive,
                            const std::string& startMenu) {
  // A fresh start: whatever an earlier run left in this wine folder goes first.
  for (const char* h : {"HKLM", "HKCU"})
    if (!RegistryValue(std::string(h) + kUninstallKey, "QuietUninstallString").empty())
      UninstallQuietly(h);
  std::vector<std::string> command{KRELLIX_WINDOWS_SETUP};
  command.insert(command.end(), switches.begin(), switches.end());
  std::string out;
  EXPECT_EQ(Wine(command, &out), 0) << "the setup program failed: " << out;
  Wine({"--ended"});

  Installation i;
  i.hive = hive;
  const std::string key = hive + kUninstallKey;
  i.folder = OnLinux(RegistryValue(key, "InstallLocation"));
  i.shortcut = OnLinux(startMenu) / "Programs" / "Krellix.lnk";
  EXPECT_EQ(RegistryValue(key, "DisplayName"), "Krellix");
  EXPECT_EQ(RegistryValue(key, "DisplayVersion"), KRELLIX_WINDOWS_VERSION);
  EXPECT_EQ(RegistryValue(key, "Publisher"), "Krellix developers");
  const std::string location = RegistryValue(key, "InstallLocation");
  EXPECT_EQ(RegistryValue(key, "UninstallString").rfind("\"" + location + "\\uninstall.exe\"", 0),
            0u);
  EXPECT_EQ(RegistryValue(key, "DisplayIcon"), "\"" + location + "\\krellix.exe\",0");
  for (const char* file : {"krellix.exe", "README.txt", "LICENSE.txt", "uninstall.exe"})
    EXPECT_TRUE(std::filesystem::is_regular_file(i.folder / file)) << i.folder / file;
  EXPECT_TRUE(std::filesystem::is_regular_file(i.shortcut)) << i.shortcut;
  // The Start-menu entry starts the program in its folder and shows its icon: the shortcut
  // names both, in UTF-16.
  std::ifstream in(i.shortcut, std::ios::binary);
  const std::string shortcut(std::istreambuf_iterator<char>(in), {});
  const auto utf16 = [](const std::string& ascii) {
    std::string wide;
    for (const char c : ascii) wide += std::string{c, '\0'};
    return wide;
  };
  EXPECT_NE(shortcut.find(utf16(location + "\\krellix.exe")), std::string::npos)
      << "the Start-menu entry names no icon in the program";
  EXPECT_NE(shortcut.find(utf16(location) + std::string(2, '\0')), std::string::npos)
      << "the Start-menu entry starts the program elsewhere than in its folder";
  return i;
}

// Gone again: the program, its entry in Apps & features and in the Start menu.
void ExpectUninstalled(const Installation& i) {
  for (const char* file : {"krellix.exe", "README.txt", "LICENSE.txt", "uninstall.exe"})
    EXPECT_FALSE(std::filesystem::exists(i.folder / file)) << i.folder / file;
  EXPECT_FALSE(std::filesystem::exists(i.shortcut)) << i.shortcut;
  EXPECT_EQ(RegistryValue(i.hive + kUninstallKey, "DisplayName"), "");
}

TEST(WindowsSetup, InstallsForThePlayerAloneAndUninstalls) {
  Wine({"--ended"});
  const std::string local = WindowsFolder("LOCALAPPDATA");
  const Installation i =
      InstallQuietly({"/S", "/CurrentUser"}, "HKCU",
                     WindowsFolder("APPDATA") + "\\Microsoft\\Windows\\Start Menu");
  EXPECT_EQ(i.folder, OnLinux(local + "\\Programs\\Krellix"))
      << "installed for the player alone, the program lives in their own programs folder";
  UninstallQuietly("HKCU");
  ExpectUninstalled(i);
  EXPECT_FALSE(std::filesystem::exists(i.folder)) << "the program's folder is left behind";
}

TEST(WindowsSetup, InstallsForEveryoneStartsFromTheStartMenuAndUninstallsKeepingThePlayersFiles) {
  Wine({"--ended"});
  const Installation i = InstallQuietly(
      {"/S"}, "HKLM", WindowsFolder("ProgramData") + "\\Microsoft\\Windows\\Start Menu");
  EXPECT_EQ(i.folder, OnLinux(WindowsFolder("ProgramW6432") + "\\Krellix"))
      << "an administrator's silent install is for everyone, in Program Files";
  ASSERT_TRUE(std::filesystem::is_regular_file(i.folder / "krellix.exe"));
  // Program Files as Windows gives it to a player, who may not make files there. Wine runs as
  // root here, and root may write anything: the game runs without the write override
  // (CAP_DAC_OVERRIDE), so that the folder's own permissions hold, on a wine server started
  // without it.
  namespace fs = std::filesystem;
  fs::permissions(i.folder,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  std::vector<std::string> asPlayer;
  if (geteuid() == 0) asPlayer = {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
  // The player's own folder, where the game keeps their files.
  const fs::path kept = OnLinux(WindowsFolder("LOCALAPPDATA") + "\\Krellix");
  fs::remove(kept / "config");
  fs::remove(kept / "scores");
  Wine({"--ended"});  // the wine server starts again, on the session's display, as the player
  {
    // Started as the Start-menu entry starts it: its shortcut opened by the shell.
    Program program;
    program.binary = i.shortcut.string();
    program.name = "Krellix.lnk";
    program.launcher = asPlayer;
    for (const char* word : {"wine", "start", "/wait", "/unix"}) program.launcher.push_back(word);
    program.process = "krellix.exe";
    program.env = {{"WINEPREFIX", kSetupPrefix},
                   {"WINEDEBUG", "-all"},
                   {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
    program.folderName = "krellix-wine-setup-";
    XSession x("windows, installed", {}, program);
    x.StartGame();
    SkipIntro(x);
    x.Tap("m");
    x.Settle();
    QuitFromTitle(x);
  }
  Wine({"--ended"});
  std::ifstream config(kept / "config", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(config), {}), std::string(8, '\0'))
      << "config holds music off, joypad off, in the player's folder " << kept;
  config.close();
  EXPECT_FALSE(fs::exists(i.folder / "config")) << "the game wrote beside the program";
  EXPECT_FALSE(fs::exists(i.folder / "scores")) << "the game wrote beside the program";

  // The administrator uninstalls: the program goes, the player's files stay. (Wine shows a
  // folder without write permission as read-only, a flag that Program Files never has on
  // Windows, whose permissions keep the players out, not the administrator.)
  fs::permissions(i.folder, fs::perms::owner_write, fs::perm_options::add);
  UninstallQuietly("HKLM");
  ExpectUninstalled(i);
  EXPECT_FALSE(fs::exists(i.folder)) << "the program's folder is left behind";
  EXPECT_TRUE(fs::is_regular_file(kept / "config")) << "the player's config is gone";
  EXPECT_TRUE(fs::is_regular_file(kept / "scores")) << "the player's scores are gone";
}
#endif

}  // namespace
}  // namespace e2e
