// What one search is asked to do, fixed before it starts (the plan), and the
// little its threads share while it runs. Every worker holds a pointer to
// both; only the thread pool writes them, and only between searches.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "board/board.h"
#include "movegen/movegen.h"
#include "store/tablebase.h"

constexpr int MaxIterations = 64;

// An allowance that no search reaches: searches with only a depth, node or
// mate limit, and the fixed-depth searches of tests and bench.
constexpr u32 NoTimeLimit = 0xFFFFFFFFu;
constexpr u32 PonderAllowance = 86400000;
constexpr u32 InfiniteAllowance = 172800000;

// Nodes between two looks at the clock and the shared flags in a timed,
// ponder or infinite search: a fraction of a millisecond at full speed and
// a few in the slowest build.
constexpr i32 PollInterval = 1024;

// What one "go" says: the clocks, the limits and the moves to look at.
struct TSearchLimits {
  // The clocks as the GUI sent them; HasClock is false when the command
  // named none of them (a search without a clock has no time limit).
  i32 WTime = 0, BTime = 0, WInc = 0, BInc = 0, MovesToGo = 0;
  bool HasClock = false;
  bool Infinite = false;
  bool Ponder = false;
  // 0 means "no such limit".
  i32 Depth = 0;     // iterations, 1..64
  u64 Nodes = 0;     // counted nodes
  i32 MoveTime = 0;  // milliseconds after "go"
  i32 Mate = 0;      // moves
  // The moves the root may play; empty means every legal move.
  i32 SearchMoveCount = 0;
  Move SearchMoves[MaxMoves];

  // Set when one of those limits was given as 0 or less (or unreadable, or
  // without a value): the search answers as soon as its first iteration is
  // done, as a GUI that sends "go movetime 0" expects.
  bool ZeroLimit = false;

  // A depth, node, move-time or mate limit: such a search keeps no clock.
  bool HasSearchLimit() const { return Depth > 0 || Nodes > 0 || MoveTime > 0 || Mate > 0 || ZeroLimit; }
};

struct TSearchPlan {
  TSearchLimits Limits;
  // The allowances worked out from "go": the one in force when the search
  // starts and the larger one (a ponder or an infinite search waits with
  // allowances of a day or two), and the clock's own, which "ponderhit"
  // puts in force. The main worker keeps the allowance in force.
  u32 Budget = NoTimeLimit, Max = NoTimeLimit;
  u32 ClockBudget = NoTimeLimit, ClockMax = NoTimeLimit;
  // The limits beside the clock: a node count (0 for none) and a move time
  // in milliseconds after the start (NoTimeLimit for none).
  u64 NodeLimit = 0;
  u32 MoveTimeLimit = NoTimeLimit;
  i32 Iterations = MaxIterations;
  i32 MultiPv = 1;
  // The workers that search, the main one included.
  i32 Workers = 1;
  // A fixed-depth search (bench, tests) watches no clock and never waits
  // for the GUI, so its node counts depend on the position alone.
  bool FixedDepth = true;
  // Writes no "info" lines (the bench prints its own summary).
  bool Silent = false;
  // The info lines carry the chances of a win, a draw and a loss.
  bool ShowWdl = false;
  TTbProbes Tb;
  // The moment the search started, for every time it measures.
  u32 StartTime = 0;
};

// What the threads of a running search share and change: the stop flag,
// which every worker reads at every node; the nodes the helpers have
// counted, for the node limit; and what the command loop hears while the
// search runs ("ponderhit", "quit"), with a wait for a search that has
// finished before the GUI allows it to answer.
struct TSearchShared {
  std::atomic<bool> Stop{false};
  std::atomic<bool> PonderHit{false};
  std::atomic<bool> Quit{false};
  std::atomic<u64> HelperNodes{0};
  // The milliseconds after the start at which the clock ends the search, as
  // the main worker last set its allowance (NoTimeLimit while none holds):
  // the helpers look at it too, so that the search ends on time when the
  // main worker's thread waits for a processor behind many others.
  std::atomic<u32> Deadline{NoTimeLimit};

  // Sets a flag and wakes a search that waits for the GUI.
  void Signal(std::atomic<bool>& flag) {
    {
      std::lock_guard<std::mutex> lock(waitLock_);
      flag.store(true);
    }
    woken_.notify_all();
  }
  // Returns once "stop", "ponderhit" or "quit" has come.
  void WaitForGui() {
    std::unique_lock<std::mutex> lock(waitLock_);
    woken_.wait(lock, [&] { return Stop.load() || PonderHit.load() || Quit.load(); });
  }

 private:
  std::mutex waitLock_;
  std::condition_variable woken_;
};
