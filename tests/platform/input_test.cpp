// The keyboard through SDL's own event queue on its headless video driver, and the joypad
// through SDL's virtual joysticks: key codes by position, held keys and counted presses, the
// typed characters, the flush, focus and quit; the ports, axis, buttons, hits between
// samples, and a pad that is unplugged and plugged back in.
#include <SDL.h>
#include <gtest/gtest.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "presentation/intro.h"
#include "shell/modes.h"
#include "support/play_world.h"
#include "support/test_world.h"
#include "support/virtual_pad.h"

namespace {

using platform::Input;
using platform::ScriptedInput;

struct SdlInput : ::testing::Test {
  TempFolder folder;
  platform::Platform pf{Options(folder.path())};
  Input& in = pf.input;
  ScriptedInput& script = platform::Scripted(pf.input);

  SdlInput() {
    in.EnableSystemEvents(true);
    in.FlushKeys();  // whatever SDL queued while starting
  }

  static platform::PlatformOptions Options(const std::string& dir) {
    platform::PlatformOptions o;
    o.folder = dir;
    o.scriptedClock = true;
    o.scriptedInput = true;
    o.openAudio = false;
    return o;
  }

  // A key event at a position; `sym` is what the layout prints on it.
  static void Key(SDL_Scancode sc, bool down, bool repeat = false, SDL_Keycode sym = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym != 0 ? sym : SDL_GetKeyFromScancode(sc);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void Tap(SDL_Scancode sc) {
    Key(sc, true);
    Key(sc, false);
  }
  static void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void Window(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(what);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  std::vector<int32_t> Drain() {
    std::vector<int32_t> out;
    for (int32_t c = in.GetChar(); c != 0; c = in.GetChar()) out.push_back(c);
    return out;
  }
  // Codes with a held flag or a pending hit (the hits are used up).
  std::vector<int32_t> Touched() {
    std::vector<int32_t> out;
    for (int32_t k = 0; k < 256; ++k) {
      const int32_t down = in.KeyDown(k);
      if (in.KeyHit(k) != 0 || down != 0) out.push_back(k);
    }
    return out;
  }
};

TEST_F(SdlInput, KeysAreCodedByTheirPosition) {
  const struct {
    SDL_Scancode sc;
    int32_t code;
  } cases[] = {
      {SDL_SCANCODE_A, 65},       {SDL_SCANCODE_Z, 90},      {SDL_SCANCODE_0, 48},
      {SDL_SCANCODE_1, 49},       {SDL_SCANCODE_9, 57},      {SDL_SCANCODE_SPACE, 32},
      {SDL_SCANCODE_ESCAPE, 27},  {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_BACKSPACE, 8},
      {SDL_SCANCODE_TAB, 9},      {SDL_SCANCODE_LEFT, 37},   {SDL_SCANCODE_UP, 38},
      {SDL_SCANCODE_RIGHT, 39},   {SDL_SCANCODE_DOWN, 40},   {SDL_SCANCODE_LSHIFT, 160},
      {SDL_SCANCODE_RSHIFT, 161}, {SDL_SCANCODE_LCTRL, 162}, {SDL_SCANCODE_RCTRL, 163},
      {SDL_SCANCODE_LALT, 164},   {SDL_SCANCODE_RALT, 165},  {SDL_SCANCODE_LGUI, 91},
      {SDL_SCANCODE_RGUI, 92},    {SDL_SCANCODE_F1, 112},    {SDL_SCANCODE_F12, 123},
      {SDL_SCANCODE_KP_0, 96},    {SDL_SCANCODE_KP_9, 105},  {SDL_SCANCODE_DELETE, 46},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.sc));
    Key(c.sc, true);
    EXPECT_EQ(in.KeyDown(c.code), 1);
    EXPECT_EQ(Touched(), std::vector<int32_t>{c.code});
    Key(c.sc, false);
    EXPECT_EQ(Touched(), std::vector<int32_t>{});
  }
  // A layout that prints Y where a US keyboard has Z: still the key of code 90.
  Key(SDL_SCANCODE_Z, true, false, SDLK_y);
  EXPECT_EQ(in.KeyDown(90), 1);
  EXPECT_EQ(in.KeyHit(90), 1);
  EXPECT_EQ(in.KeyHit(89), 0);
  Key(SDL_SCANCODE_Z, false, false, SDLK_y);
  EXPECT_EQ(in.KeyDown(90), 0);
  // A key without a code gives no presses.
  Tap(SDL_SCANCODE_MUTE);
  EXPECT_EQ(Touched(), std::vector<int32_t>{});
}

TEST_F(SdlInput, HeldFlagsAndCountedPressesIgnoreAutoRepeat) {
  Key(SDL_SCANCODE_RIGHT, true);
  for (int i = 0; i < 5; ++i) Key(SDL_SCANCODE_RIGHT, true, true);
  EXPECT_EQ(in.KeyDown(39), 1);
  EXPECT_EQ(in.KeyHit(39), 1);
  EXPECT_EQ(in.KeyHit(39), 0) << "reading the count clears it";
  Key(SDL_SCANCODE_RIGHT, false);
  EXPECT_EQ(in.KeyDown(39), 0);

  // Pressed twice between two reads.
  Tap(SDL_SCANCODE_M);
  Tap(SDL_SCANCODE_M);
  EXPECT_EQ(in.KeyHit(77), 2);

  // Pressed and released between two reads: a hit, never seen held.
  Tap(SDL_SCANCODE_SPACE);
  EXPECT_EQ(in.KeyDown(32), 0);
  EXPECT_EQ(in.KeyHit(32), 1);

  // A busy wait on KeyDown sees the release arrive.
  Key(SDL_SCANCODE_P, true);
  EXPECT_EQ(in.KeyDown(80), 1);
  Key(SDL_SCANCODE_P, false);
  EXPECT_EQ(in.KeyDown(80), 0);
  EXPECT_EQ(in.KeyDown(-1) + in.KeyHit(256), 0);
}

TEST_F(SdlInput, TypedCharactersQueueInOrderWithReturnAndBackspaceOnEveryRepeat) {
  Key(SDL_SCANCODE_A, true);
  Text("a");
  Key(SDL_SCANCODE_A, true, true);
  Text("a");
  Key(SDL_SCANCODE_A, false);
  Text("\xC3\xA9\xE2\x82\xAC");  // e acute, euro sign
  Text("\xF0\x9F\x98\x80");      // beyond 16 bits: skipped
  Text("\x80Q\xC3");             // a stray continuation byte, Q, a cut-off sequence
  Key(SDL_SCANCODE_BACKSPACE, true);
  Key(SDL_SCANCODE_BACKSPACE, true, true);
  Key(SDL_SCANCODE_BACKSPACE, false);
  Key(SDL_SCANCODE_RETURN, true);
  Key(SDL_SCANCODE_RETURN, true, true);
  Key(SDL_SCANCODE_RETURN, false);
  Tap(SDL_SCANCODE_LEFT);  // types nothing
  Tap(SDL_SCANCODE_F1);
  EXPECT_EQ(Drain(), (std::vector<int32_t>{'a', 'a', 0xE9, 0x20AC, 'Q', 8, 8, 13, 13}));
  EXPECT_EQ(in.GetChar(), 0);
}

TEST_F(SdlInput, TheQueueHolds256AndDropsTheNext) {
  std::string all;
  for (int i = 0; i < 257; ++i) all += static_cast<char>('a' + i % 26);
  for (size_t at = 0; at < all.size(); at += 20) Text(all.substr(at, 20).c_str());
  const std::vector<int32_t> got = Drain();
  ASSERT_EQ(got.size(), 256u);
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], all[i]) << i;
  // With room again, characters are taken once more.
  Text("z");
  EXPECT_EQ(in.GetChar(), 'z');
}

TEST_F(SdlInput, FlushForgetsKeysAndCharactersUntilTheKeyIsPressedAgain) {
  Key(SDL_SCANCODE_RIGHT, true);
  Tap(SDL_SCANCODE_ESCAPE);
  Text("abc");
  in.FlushKeys();                       // takes the pending events in first, then clears them
  Key(SDL_SCANCODE_RIGHT, true, true);  // still held: its auto-repeat
  EXPECT_EQ(in.KeyDown(39), 0);
  EXPECT_EQ(in.KeyHit(39), 0);
  EXPECT_EQ(in.KeyHit(27), 0);
  EXPECT_EQ(in.GetChar(), 0);
  Key(SDL_SCANCODE_RIGHT, false);
  Key(SDL_SCANCODE_RIGHT, true);
  EXPECT_EQ(in.KeyDown(39), 1);
  EXPECT_EQ(in.KeyHit(39), 1);
}

TEST_F(SdlInput, LosingOrGainingFocusClearsEverything) {
  for (SDL_WindowEventID focus : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
    Key(SDL_SCANCODE_Z, true);
    Tap(SDL_SCANCODE_SPACE);
    Text("x");
    Window(focus);
    EXPECT_EQ(in.KeyDown(90), 0) << focus;
    EXPECT_EQ(in.KeyHit(32), 0) << focus;
    EXPECT_EQ(in.GetChar(), 0) << focus;
    Key(SDL_SCANCODE_Z, false);
  }
  // Other window events leave the keys alone.
  Key(SDL_SCANCODE_Z, true);
  Text("x");
  Window(SDL_WINDOWEVENT_MOVED);
  Window(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_EQ(in.KeyDown(90), 1);
  EXPECT_EQ(in.GetChar(), 'x');
}

// A change of focus in the order SDL sends it: as the focus goes, a release of every key SDL
// has down and then the loss; as it comes back, the gain and then a press of each modifier
// that is held. The other keys held on the return SDL takes for up: the first auto-repeat of
// one comes as a fresh press, and a release before any auto-repeat comes not at all. The
// keyboard itself (`keyboard`) says which keys are down at each moment.
TEST_F(SdlInput, AfterAChangeOfFocusAKeyCountsOnceItIsUpAndPressed) {
  std::array<bool, 256> keyboard{};
  bool askable = true;
  in.SetHeldKeysReader([&](std::array<bool, 256>& held) {
    held = keyboard;
    return askable;
  });
  // The key was down when the focus went, or tapped just before with nothing in between:
  // either way SDL's last word on it is a release right before the loss.
  const auto away = [&](SDL_Scancode sc, int32_t code) {
    Key(sc, true);
    EXPECT_EQ(in.KeyHit(code), 1);
    Key(sc, false);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
  };
  const auto back = [&](std::initializer_list<int32_t> held) {
    keyboard = {};
    for (int32_t code : held) keyboard[static_cast<size_t>(code)] = true;
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  };
  const auto pressCounts = [&](SDL_Scancode sc, int32_t code) {
    Key(sc, true);
    EXPECT_EQ(in.KeyDown(code), 1);
    EXPECT_EQ(in.KeyHit(code), 1);
    Key(sc, false);
    EXPECT_EQ(in.KeyDown(code), 0);
  };

  // Up when the focus comes back (tapped before it went, or let go of in the other window):
  // its very next press counts, whether or not the window system can be asked.
  for (const bool canAsk : {true, false}) {
    SCOPED_TRACE(canAsk ? "asked" : "not asked");
    askable = canAsk;
    for (const auto& [sc, code] :
         {std::pair{SDL_SCANCODE_P, 80}, std::pair{SDL_SCANCODE_LALT, 164}}) {
      SCOPED_TRACE(code);
      away(sc, code);
      back({});
      EXPECT_EQ(in.KeyHit(code), 0);
      pressCounts(sc, code);
    }
  }
  askable = true;

  // Held through the return: its auto-repeat (for a modifier, SDL's replay) gives nothing
  // until it has been released and pressed again.
  for (const auto& [sc, code] :
       {std::pair{SDL_SCANCODE_SPACE, 32}, std::pair{SDL_SCANCODE_LALT, 164}}) {
    SCOPED_TRACE(code);
    away(sc, code);
    back({code});
    Key(sc, true);  // the first auto-repeat, or the replay: a fresh press as SDL has it
    Key(sc, true, true);
    EXPECT_EQ(in.KeyDown(code), 0);
    EXPECT_EQ(in.KeyHit(code), 0);
    Key(sc, false);
    EXPECT_EQ(in.KeyDown(code), 0);
    pressCounts(sc, code);
  }

  // Held through the return and let go of before its first auto-repeat: SDL sends no release
  // for it, but its next press counts all the same, and the other keys are not held up.
  away(SDL_SCANCODE_SPACE, 32);
  back({32});
  Key(SDL_SCANCODE_X, true);
  EXPECT_EQ(in.KeyHit(88), 1);
  Key(SDL_SCANCODE_X, false);
  keyboard[32] = false;
  EXPECT_EQ(in.KeyDown(32), 0);  // a look at the keys in between
  pressCounts(SDL_SCANCODE_SPACE, 32);
}

// A page learns of a key held through the return only from its auto-repeat: a keydown that
// comes as a repeat with no fresh press since. The same rule holds then: that key counts
// once it has been released and pressed again, and a key pressed afresh counts at once.
TEST_F(SdlInput, AKeyLearntLaterToBeHeldThroughTheReturnCountsOnceItIsUpAndPressed) {
  std::array<bool, 256> learnt{};
  in.SetHeldKeysReader(
      [&](std::array<bool, 256>& held) {
        held = learnt;
        return true;
      },
      false);
  Key(SDL_SCANCODE_RIGHT, true);
  EXPECT_EQ(in.KeyDown(39), 1);
  Key(SDL_SCANCODE_RIGHT, false);
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(in.KeyDown(39), 0);
  // Its auto-repeat: the page has seen it as one, SDL takes it for a fresh press.
  learnt[39] = true;
  Key(SDL_SCANCODE_RIGHT, true);
  Key(SDL_SCANCODE_RIGHT, true, true);
  EXPECT_EQ(in.KeyDown(39), 0);
  EXPECT_EQ(in.KeyHit(39), 0);
  // Another key pressed afresh meanwhile counts.
  Key(SDL_SCANCODE_X, true);
  EXPECT_EQ(in.KeyHit(88), 1);
  Key(SDL_SCANCODE_X, false);
  learnt[39] = false;
  Key(SDL_SCANCODE_RIGHT, false);
  EXPECT_EQ(in.KeyDown(39), 0);
  Key(SDL_SCANCODE_RIGHT, true);
  EXPECT_EQ(in.KeyDown(39), 1);
  EXPECT_EQ(in.KeyHit(39), 1);
}

TEST_F(SdlInput, QuitIsRequestedOnceTheEventIsTakenIn) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  EXPECT_FALSE(in.QuitRequested());
  in.KeyDown(27);
  EXPECT_TRUE(in.QuitRequested());
  in.ClearQuitRequest();
  EXPECT_FALSE(in.QuitRequested());
}

TEST_F(SdlInput, SystemEventsWaitUntilEnabledAndAnEventSourceAddsToThem) {
  in.EnableSystemEvents(false);
  Key(SDL_SCANCODE_SPACE, true);
  EXPECT_EQ(in.KeyDown(32), 0);
  in.EnableSystemEvents(true);
  EXPECT_EQ(in.KeyDown(32), 1);

  int32_t calls = 0;
  script.SetPoll([&](ScriptedInput& input) {
    calls += 1;
    // Runs after the system's queue, and may read keys without taking events in again.
    if (in.KeyDown(88) != 0) input.Feed({platform::InputEvent::kChar, '!', false});
  });
  Key(SDL_SCANCODE_X, true);
  EXPECT_EQ(in.GetChar(), '!');
  EXPECT_EQ(calls, 1);
  script.SetPoll(nullptr);
}

// How long a wait lasted and what processor time it took, while another thread sends
// `event` through SDL's queue 300 ms after the start.
struct Waited {
  double wallMs = 0, cpuMs = 0;
  double Share() const { return cpuMs / wallMs; }
};
template <typename Wait>
Waited WaitFor(const SDL_Event& event, Wait&& wait) {
  timespec cpu0{}, cpu1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
  const auto wall0 = std::chrono::steady_clock::now();
  std::thread later([event] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SDL_Event e = event;
    SDL_PushEvent(&e);
  });
  wait();
  const auto wall = std::chrono::steady_clock::now() - wall0;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  later.join();
  const double cpuMs = 1e3 * static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) +
                       1e-6 * static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec);
  return {std::chrono::duration<double, std::milli>(wall).count(), cpuMs};
}

SDL_Event KeyEvent(Uint32 type, SDL_Scancode key) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = key;
  return e;
}

void ExpectSlept(const char* what, const Waited& waited) {
  std::cout << "[ measured ] " << what << ": " << waited.wallMs << " ms waited, CPU "
            << waited.cpuMs << " ms (" << 100.0 * waited.Share() << " %)\n";
  EXPECT_GE(waited.wallMs, 300.0) << "the wait ended early";
  EXPECT_LT(waited.Share(), 0.25) << "the wait spins";
}

// The game's two waits (Space held at the start of a game, P held after pausing) end on the
// same key changes and quit requests as ever, here sent through SDL's queue by another thread
// a while later; meanwhile the program sleeps instead of spinning on the queue.
TEST(GameWaits, SleepUntilTheKeyChangesOrAQuitIsAsked) {
  constexpr int32_t kSpace = 32, kP = 80;
  struct Case {
    const char* what;
    int32_t mode, held;
    Uint32 type;  // the event that ends the wait
    SDL_Scancode key;
  };
  const Case cases[] = {
      {"Space held at the start, then released", Title, kSpace, SDL_KEYUP, SDL_SCANCODE_SPACE},
      {"Space held at the start, window closed", Title, kSpace, SDL_QUIT, SDL_SCANCODE_UNKNOWN},
      {"P held after pausing, then released", Playing, kP, SDL_KEYUP, SDL_SCANCODE_P},
      {"P held after pausing, left Alt pressed", Playing, kP, SDL_KEYDOWN, SDL_SCANCODE_LALT},
      {"P held after pausing, window closed", Playing, kP, SDL_QUIT, SDL_SCANCODE_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayWorld w;
    alien::CreateAll(w.g);
    w.g.gameMode = c.mode;
    w.pf.input.EnableSystemEvents(true);
    w.pf.input.FlushKeys();
    w.Press(c.held);
    ExpectSlept(c.what, WaitFor(KeyEvent(c.type, c.key), [&] { ModeLogic(w.g); }));
    if (c.type == SDL_QUIT) {
      EXPECT_TRUE(w.pf.input.QuitRequested());
    } else if (c.mode == Title) {
      EXPECT_EQ(w.g.gameMode, Playing);
    } else {
      EXPECT_EQ(w.g.gamePause, 1);
    }
  }
}

// The intro's pictures stay on show for seconds: its waits sleep too, and a press sent through
// SDL's queue still skips the rest at once.
TEST(GameWaits, TheIntroSleepsWhileAPictureIsOnShow) {
  TestWorld w;
  w.pf.input.EnableSystemEvents(true);
  w.clock.Set(0);  // the scripted clock stands still: only the press ends the first wait
  bool drewAfterTheSkip = false;
  w.pf.display.SetFlipObserver([&] { drewAfterTheSkip = true; });
  ExpectSlept("the intro's first wait, Space pressed",
              WaitFor(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE), [&] { RunIntro(w.g); }));
  EXPECT_FALSE(drewAfterTheSkip) << "the intro went on to its cross-fade";
}

// ---- Joypads -------------------------------------------------------------------------------

TEST_F(SdlInput, WithoutAPadEveryPortReadsUpAndAtRest) {
  EXPECT_EQ(in.JoyCount(), 0);
  for (int32_t port : {0, 15, -1, 16}) {
    EXPECT_EQ(in.JoyX(port), 0.0f) << port;
    EXPECT_EQ(in.JoyDown(0, port) + in.JoyDown(1, port), 0) << port;
    EXPECT_EQ(in.JoyHit(0, port) + in.JoyHit(1, port), 0) << port;
  }
}

TEST_F(SdlInput, PortsAreNumberedSticksFirstThenPadsThenOthersAndFixedAtTheFirstCount) {
  VirtualPad pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 1);
  VirtualPad wheel(SDL_JOYSTICK_TYPE_WHEEL, 2);
  VirtualPad stick(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 3);
  stick.Axis(0, -32768);
  pad.Axis(0, 16384);
  wheel.Axis(0, -16384);
  EXPECT_EQ(in.JoyCount(), 3);
  EXPECT_EQ(in.JoyX(0), -1.0f);
  EXPECT_EQ(in.JoyX(1), 0.5f);
  EXPECT_EQ(in.JoyX(2), -0.5f);

  VirtualPad late(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4);
  late.Axis(0, 32767);
  late.Button(0, true);
  EXPECT_EQ(in.JoyCount(), 3);
  EXPECT_EQ(in.JoyX(3), 0.0f);
  EXPECT_EQ(in.JoyDown(0, 3), 0);
  EXPECT_EQ(in.JoyX(0), -1.0f) << "the late stick takes no one's port";
}

// A pad SDL knows (its virtual controller comes with a layout: buttons south, east, west,
// north, axes left stick X and Y) and one it does not.
struct SdlPadKinds : SdlInput, ::testing::WithParamInterface<SDL_JoystickType> {};
INSTANTIATE_TEST_SUITE_P(KnownAndUnknown, SdlPadKinds,
                         ::testing::Values(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_JOYSTICK_TYPE_UNKNOWN));

TEST_P(SdlPadKinds, TheXAxisIsScaledToPlusMinusOneWithZeroAtRest) {
  VirtualPad pad(GetParam(), 1);
  ASSERT_EQ(in.JoyCount(), 1);
  EXPECT_EQ(in.JoyX(0), 0.0f);
  const struct {
    Sint16 raw;
    float x;
  } cases[] = {
      {-32768, -1.0f}, {-16384, -0.5f}, {0, 0.0f}, {1, 1.0f / 32768}, {32767, 32767.0f / 32768}};
  for (const auto& c : cases) {
    pad.Axis(0, c.raw);
    pad.Axis(1, 12345);  // only axis 0 is the X axis
    EXPECT_EQ(in.JoyX(0), c.x) << c.raw;
  }
}

TEST_F(SdlInput, ButtonsAreHeldAndCountedBetweenSamplesOfTheirPort) {
  VirtualPad pad(SDL_JOYSTICK_TYPE_UNKNOWN, 1, 2, 40);  // read by its raw numbering
  ASSERT_EQ(in.JoyCount(), 1);
  pad.Button(1, true);
  EXPECT_EQ(in.JoyDown(0, 0), 0);
  EXPECT_EQ(in.JoyDown(1, 0), 1) << "the game's button 1 is the device's second";
  EXPECT_EQ(in.JoyHit(1, 0), 1);
  EXPECT_EQ(in.JoyHit(1, 0), 0) << "still held: no new press";

  // Down in one sample, up in the next, down in a third: two presses.
  pad.Button(1, false);
  in.JoyX(0);
  pad.Button(1, true);
  in.JoyX(0);
  pad.Button(1, false);
  in.JoyX(0);
  pad.Button(1, true);
  EXPECT_EQ(in.JoyHit(1, 0), 2);

  // Tapped and released between two samples: never seen.
  pad.Button(0, true);
  pad.Button(0, false);
  EXPECT_EQ(in.JoyDown(0, 0), 0);
  EXPECT_EQ(in.JoyHit(0, 0), 0);

  // Buttons 17 to 31 are held but not counted; beyond the mask they read up.
  pad.Button(20, true);
  pad.Button(35, true);
  EXPECT_EQ(in.JoyDown(20, 0), 1);
  EXPECT_EQ(in.JoyHit(20, 0), 0);
  EXPECT_EQ(in.JoyDown(35, 0), 0);
  pad.Button(16, true);
  EXPECT_EQ(in.JoyHit(16, 0), 1);
}

TEST_P(SdlPadKinds, AnUnpluggedPadReadsNothingUntilTheSameOneReturnsToItsPort) {
  VirtualPad first(GetParam(), 1);
  VirtualPad twin(GetParam(), 1);  // the same model, at port 1
  ASSERT_EQ(in.JoyCount(), 2);
  first.Axis(0, -32768);
  first.Button(0, true);
  twin.Axis(0, 16384);
  EXPECT_EQ(in.JoyHit(0, 0), 1);
  EXPECT_EQ(in.JoyX(1), 0.5f);

  first.Unplug();
  EXPECT_EQ(in.JoyX(0), 0.0f);
  EXPECT_EQ(in.JoyDown(0, 0), 0);
  EXPECT_EQ(in.JoyX(1), 0.5f) << "the twin keeps its port";

  // Another model is not taken for it.
  VirtualPad other(GetParam(), 2);
  other.Axis(0, 32767);
  other.Button(0, true);
  EXPECT_EQ(in.JoyX(0), 0.0f);
  EXPECT_EQ(in.JoyHit(0, 0), 0);

  // Back again, with its button held: read at port 0, the press counted anew.
  first.Plug();
  first.Axis(0, -16384);
  first.Button(0, true);
  EXPECT_EQ(in.JoyX(0), -0.5f);
  EXPECT_EQ(in.JoyHit(0, 0), 1);
  EXPECT_EQ(in.JoyX(1), 0.5f);
  EXPECT_EQ(in.JoyCount(), 2);
}

// A pad whose raw numbering puts the west face button first: 0 west, 1 south, 2 east, 3 north,
// axis 0 the stick's X, hat 0 the D-pad. `layout` is how a mapping describes it to SDL.
constexpr Uint16 kOddPad = 7;
std::string OddPadMapping(const VirtualPad& pad) {
  return pad.Mapping(
      "a:b1,b:b2,x:b0,y:b3,leftx:a0,lefty:a1,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,");
}

struct PadReading {
  Sint16 stick;
  Uint8 hat;
  int rawButton;  // -1: none held
  float x;
  int32_t button0, button1;
};

void ExpectReadings(Input& in, VirtualPad& pad, std::initializer_list<PadReading> cases) {
  for (const PadReading& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "stick " << c.stick << " hat " << int(c.hat) << " raw button " << c.rawButton);
    pad.Set(c.stick, c.rawButton);
    pad.Hat(0, c.hat);
    EXPECT_EQ(in.JoyX(0), c.x);
    EXPECT_EQ(in.JoyDown(0, 0), c.button0);
    EXPECT_EQ(in.JoyDown(1, 0), c.button1);
  }
}

TEST_F(SdlInput, APadSdlHasALayoutForIsReadByStickDPadAndFaceButtons) {
  VirtualPad pad(SDL_JOYSTICK_TYPE_UNKNOWN, kOddPad, 2, 4, 1);
  ASSERT_EQ(SDL_GameControllerAddMapping(OddPadMapping(pad).c_str()), 1) << SDL_GetError();
  ASSERT_EQ(in.JoyCount(), 1);
  ExpectReadings(in, pad,
                 {
                     {0, SDL_HAT_CENTERED, -1, 0.0f, 0, 0},
                     {16384, SDL_HAT_CENTERED, -1, 0.5f, 0, 0},
                     {-32768, SDL_HAT_CENTERED, -1, -1.0f, 0, 0},
                     // The D-pad gives -1 or +1; whichever is further from the centre wins.
                     {16384, SDL_HAT_LEFT, -1, -1.0f, 0, 0},
                     {-8192, SDL_HAT_RIGHT, -1, 1.0f, 0, 0},
                     {-8192, SDL_HAT_RIGHTDOWN, -1, 1.0f, 0, 0},
                     {1000, SDL_HAT_UP, -1, 1000.0f / 32768, 0, 0},
                     // The game's buttons 0 and 1 are the south and east face buttons.
                     {0, SDL_HAT_CENTERED, 1, 0.0f, 1, 0},
                     {0, SDL_HAT_CENTERED, 2, 0.0f, 0, 1},
                     {0, SDL_HAT_CENTERED, 0, 0.0f, 0, 0},
                     {0, SDL_HAT_CENTERED, 3, 0.0f, 0, 0},
                 });
  // Presses are counted between samples as for any pad.
  pad.Set(0, -1);
  EXPECT_EQ(in.JoyHit(1, 0), 1) << "the east button's press in the table";
  pad.Set(0, 2);
  EXPECT_EQ(in.JoyHit(1, 0), 1);
  EXPECT_EQ(in.JoyHit(1, 0), 0);
}

TEST_F(SdlInput, APadWithoutALayoutKeepsItsRawNumberingAndIgnoresItsHat) {
  VirtualPad pad(SDL_JOYSTICK_TYPE_UNKNOWN, kOddPad, 2, 4, 1);
  ASSERT_EQ(in.JoyCount(), 1);
  ExpectReadings(in, pad,
                 {
                     {16384, SDL_HAT_LEFT, -1, 0.5f, 0, 0},
                     {0, SDL_HAT_RIGHT, -1, 0.0f, 0, 0},
                     {0, SDL_HAT_CENTERED, 0, 0.0f, 1, 0},
                     {0, SDL_HAT_CENTERED, 1, 0.0f, 0, 1},
                     {0, SDL_HAT_CENTERED, 2, 0.0f, 0, 0},
                 });
}

TEST(SdlPadMapping, AMappingThePlayerSetsInTheEnvironmentIsUsed) {
  TempFolder folder;
  std::string guid;
  {
    platform::Platform probe{SdlInput::Options(folder.path())};
    guid = VirtualPad(SDL_JOYSTICK_TYPE_UNKNOWN, kOddPad, 2, 4, 1).Guid();
  }
  // The stick's X on axis 1 and the south button on button 3, for a change.
  const std::string mapping = guid + ",Krellix test pad,a:b3,b:b2,leftx:a1,";
  ASSERT_EQ(setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1), 0);
  {
    platform::Platform pf{SdlInput::Options(folder.path())};
    VirtualPad pad(SDL_JOYSTICK_TYPE_UNKNOWN, kOddPad, 2, 4, 1);
    ASSERT_EQ(pf.input.JoyCount(), 1);
    pad.Axis(0, 32767);
    pad.Axis(1, -16384);
    pad.Button(3, true);
    EXPECT_EQ(pf.input.JoyX(0), -0.5f);
    EXPECT_EQ(pf.input.JoyDown(0, 0), 1);
    EXPECT_EQ(pf.input.JoyDown(1, 0), 0);
  }
  unsetenv("SDL_GAMECONTROLLERCONFIG");
}

TEST_F(SdlInput, AnOverrideIsSampledAndCountedLikeADevice) {
  platform::JoyState joy;
  joy.axes[0] = -0.25f;
  joy.buttons = 1u << 1;
  script.SetJoy(0, &joy);
  EXPECT_EQ(in.JoyX(0), -0.25f);
  EXPECT_EQ(in.JoyDown(1, 0), 1);
  EXPECT_EQ(in.JoyHit(1, 0), 1);
  joy.buttons = 0;  // the override is a copy: this changes nothing yet
  EXPECT_EQ(in.JoyDown(1, 0), 1);
  script.SetJoy(0, &joy);
  in.JoyX(0);
  joy.buttons = 1u << 1;
  script.SetJoy(0, &joy);
  EXPECT_EQ(in.JoyHit(1, 0), 1);
  // Lifted, the port reads its device again: none here.
  script.SetJoy(0, nullptr);
  EXPECT_EQ(in.JoyX(0), 0.0f);
  EXPECT_EQ(in.JoyDown(1, 0), 0);
}

}  // namespace
