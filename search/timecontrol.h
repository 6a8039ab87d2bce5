// Clock allowances and the input poll the search calls.
#pragma once

#include "board/board.h"

struct TTimeControl {
  u32 StartTime;
  u32 TimeBudget;
  u32 TimeMax;
  u32 SavedBudget;
  u32 SavedMax;
  u32 BaseBudget;
  i32 Age;
  u32 Nodes;
  bool Stop;
  i32 PollCountdown;
  bool PonderOn;
  // Set while the first iteration of a search runs: the clock cannot end
  // it, so the move played always comes from a finished search of this
  // position (the iteration takes a third of a millisecond on average).
  bool InFirstIteration;
};

extern TTimeControl SearchControl;

constexpr u32 PonderAllowance = 86400000;
constexpr u32 InfiniteAllowance = 172800000;

// Nodes between two looks at the clock and the input in a timed, ponder or
// infinite search: a fraction of a millisecond at full speed and a few in
// the slowest build, while the two calls cost about a microsecond together.
constexpr i32 PollInterval = 1024;

// Milliseconds of the clock no allowance may use: the time the "bestmove"
// line needs to reach the GUI and the GUI to stop the clock, plus what a
// loaded machine may add to either.
constexpr u32 ClockReserve = 30;

// Both allowances leave ClockReserve milliseconds on the clock; with less
// than that left they are 0 and the search answers after its first iteration.
void SetTimeBudget(const TBoard& board, i32 wtime, i32 btime, i32 winc, i32 binc, i32 movestogo);
// Ends the search on a spent allowance (not in the first iteration), on
// "stop", "quit" or the end of input; takes the clock allowances on
// "ponderhit", answers "isready" at once and drops every other line. Reads
// at most one line.
void PollInput(bool& stop);
// Holds "bestmove" back until "stop", "quit" or "ponderhit"; answers
// "isready" meanwhile.
void WaitForStop();
