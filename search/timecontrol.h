// Clock allowances and the input poll the search calls.
#pragma once

#include <atomic>

#include "board/board.h"

// What every search thread of one "go" shares: the allowances and the
// clock, the limits, and the stop flag. Only the main worker (the command
// thread) writes the allowances and the limits while a search runs; the
// helpers read nothing of it but the stop flag.
struct TTimeControl {
  u32 StartTime;
  u32 TimeBudget;
  u32 TimeMax;
  u32 SavedBudget;
  u32 SavedMax;
  u32 BaseBudget;
  // Set by the main worker to end the search; every worker reads it at
  // every node (a relaxed load, as cheap as a plain one).
  std::atomic<bool> Stop{false};
  // The limits of this search beside the clock: a node count (0 for none)
  // and a move time in milliseconds after "go" (NoTimeLimit for none).
  u64 NodeLimit = 0;
  u32 MoveTimeLimit = 0xFFFFFFFFu;
  // Set when one of those two ended the search, and the node count of all
  // workers at the moment it stopped: the nodes visited after it only return.
  bool LimitStop = false;
  u64 NodesAtStop = 0;
  // "quit" came while a search ran: the search stops, writes its answer,
  // and the program ends.
  bool QuitRead = false;
  // Tablebase probes in the search: the most pieces a probed position may
  // have (0: none), the least depth, and whether the 50-move rule counts.
  i32 TbPieces = 0;
  i32 TbDepth = 2;
  bool TbRule50 = true;
  // A fixed-depth search (bench, tests) neither reads input nor watches the
  // clock, so its node counts depend on the position alone.
  bool Polling = true;
  // When set, the search writes no "info" lines (the bench prints its own
  // summary).
  bool Silent = false;
};

extern TTimeControl SearchControl;

constexpr u32 PonderAllowance = 86400000;
// An allowance that no search reaches: searches with only a depth, node or
// mate limit, and the fixed-depth searches of tests and bench.
constexpr u32 NoTimeLimit = 0xFFFFFFFFu;
constexpr u32 InfiniteAllowance = 172800000;

// Nodes between two looks at the clock and the input in a timed, ponder or
// infinite search: a fraction of a millisecond at full speed and a few in
// the slowest build, while the two calls cost about a microsecond together.
constexpr i32 PollInterval = 1024;

// Milliseconds of the clock no allowance may use by default (the option
// Move Overhead): the time the "bestmove" line needs to reach the GUI and
// the GUI to stop the clock, plus what a loaded machine may add to either.
constexpr u32 ClockReserve = 30;

// Both allowances leave reserve milliseconds on the clock; with less than
// that left they are 0 and the search answers after its first iteration.
void SetTimeBudget(const TBoard& board, i32 wtime, i32 btime, i32 winc, i32 binc, i32 movestogo,
                   u32 reserve = ClockReserve);
// The move time a "go movetime T" allows: T less the reserve, at least 0.
u32 MoveTimeAllowance(i32 moveTime, u32 reserve);
// Ends the search on a spent allowance (not in the first iteration), on
// "stop", "quit" (which also sets QuitRead) or the end of input; takes the
// clock allowances on "ponderhit", answers "isready" at once and drops
// every other line. Reads at most one line. Only the main worker polls.
void PollInput(bool& stop, bool inFirstIteration);
// Holds "bestmove" back until "stop", "quit" (setting QuitRead) or
// "ponderhit"; answers "isready" meanwhile.
void WaitForStop();
