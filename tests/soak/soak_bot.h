// The long run: a seeded player goes through every mode of the game (title with the music and
// joypad keys, play with both pauses and their resumes, the countdown with and without Space,
// the typing of names with Backspace) on the real frame loop and a scripted clock, for as many
// ticks as asked, while the run's figures are kept: modes visited, the peak size of every
// object list, resident memory, and the hash of the final state.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct Game;

struct SoakFigures {
  int64_t ticks = 0;
  int64_t frames = 0;
  int64_t simulatedMs = 0;

  // Visits, counted by the player as it makes them.
  int32_t titles = 0;
  int32_t games = 0;
  int32_t startWaits = 0;   // Space still held when the game started
  int32_t pausesWithP = 0;  // each one a wait for P to come up
  int32_t pausesWithAlt = 0;
  int32_t resumes[3] = {0, 0, 0};  // by Escape, P, Space
  int32_t escapesInPlay = 0;
  int32_t gameOversSkipped = 0;  // Space ended the countdown
  int32_t gameOversFull = 0;     // the whole 750 ticks
  int32_t earlySpaces = 0;       // Space pressed in the countdown's first 150 ticks
  int32_t nameEntries = 0;
  int32_t backspaces = 0;
  int32_t musicToggles = 0;
  int32_t joypadKeys = 0;
  int32_t wavesCleared = 0;
  int32_t livesLost = 0;
  int32_t capsules = 0;  // released by a skill shot
  int32_t bestScore = 0;
  int32_t bestWave = 0;

  size_t peakAliens = 0;
  size_t peakShots = 0;
  size_t peakBombs = 0;
  size_t peakExplosions = 0;
  size_t peakFx = 0;
  size_t peakHud = 0;

  // Resident memory in KiB: after set-up, after the first tenth of the run, at the end.
  int64_t rssStartKb = 0;
  int64_t rssWarmKb = 0;
  int64_t rssEndKb = 0;

  bool quitCleanly = false;  // Escape on the title screen ended the frame loop
  bool scoresSaved = false;  // the shutdown's "scores" reads back as the table
  std::string fault;         // the first broken rule of play seen, if any
  uint64_t hash = 0;
};

struct SoakOptions {
  bool musicStaysOn = false;  // the player never presses M
  // Above 0: the sounds go to a stereo mixer at this rate instead of the silent output, and
  // after every frame of the run `afterFrame` is handed the game and the simulated time.
  int32_t mixerRate = 0;
  std::function<void(Game&, int64_t simulatedMs)> afterFrame;
};

// Runs a fresh game with the real pictures, font and sounds (silent output unless asked) for
// `ticks` logic ticks, then leaves through the title screen's Escape and the shutdown.
SoakFigures RunSoak(int32_t seed, int64_t ticks, const SoakOptions& options = {});

std::string Describe(const SoakFigures& f);
