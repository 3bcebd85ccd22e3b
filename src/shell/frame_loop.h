// The heartbeat: draw once, then run 4 ms logic ticks up to the clock, at most 13 a frame.
#pragma once
#include <cstdint>

struct Game;

inline constexpr int32_t kTickMs = 4;
inline constexpr int32_t kMaxTicksPerFrame = 13;

void RunTick(Game& g);
// One frame: Render, the ticks, the clock check. True when shutdown is due.
bool RunFrame(Game& g);
// The logic part of a frame without drawing (tests and replays).
bool RunFrameLogic(Game& g);

// Notes the settings and the table as the two files hold them now (read or just written).
void NoteWhatTheFilesKeep(Game& g);
