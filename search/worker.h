// The state one search thread owns: everything a search mutates lives in
// its worker, so several workers can search side by side. Every search
// function takes its worker first.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "board/board.h"
#include "eval/evaluation.h"
#include "movegen/movegen.h"
#include "search/history.h"
#include "search/node.h"

// What a node's parent tells it, one entry per ply: the parent writes the
// entry of the child's ply just before the call.
struct TStackEntry {
  bool NullAllowed = true;
  Move Excluded = 0;           // the move a singular test leaves out
  bool Reduced = false;        // the parent searches this node reduced
  Move Previous = 0;           // the move that led here
  i32 ParentMoveNumber = 0;    // its number among the parent's legal moves (0 outside late-move searches)
};

// What a search finished: its last complete iteration (0 if none) and that
// iteration's score.
struct TSearchReport {
  i32 Iterations;
  i32 Score;
};

constexpr int StackSize = MaxPly + 3;

// The lines of a multi-line search, best first, with their scores.
constexpr int MaxMultiPv = 256;
struct TRootLines {
  i32 Count;
  i32 Scores[MaxMultiPv];
  TPvLine Lines[MaxMultiPv];
};

struct TWorker {
  // 0 is the main worker: the thread of the command loop, which reads the
  // input, watches the clock, prints and answers. The helpers search only.
  i32 Id = 0;
  TBoard Board;
  THistory History;
  TPvLine Best;
  TMoveList RootList;
  TStackEntry Stack[StackSize];
  // Counted in 64 bits: a long analysis passes 2^32 nodes within an hour.
  u64 Nodes = 0;
  i32 PollCountdown = 0;
  // The main worker's record of its last search's count over all workers
  // (the count at which a limit stopped it).
  u64 SearchNodes = 0;
  // Set while the main worker's first iteration runs: the clock cannot end
  // it, so the move played always comes from a finished search of this
  // position (the iteration takes a third of a millisecond on average).
  bool InFirstIteration = false;
  TSearchReport Report = {0, -MateScore};
  // The lines of a multi-line search (only the main worker searches
  // several): those of the last finished iteration and the ones being
  // searched. Made on first use.
  std::unique_ptr<TRootLines> DoneLines, WorkLines;
  // A helper's node count as the main worker may read it while it runs,
  // published at each of the helper's polls.
  std::atomic<u64> PublishedNodes{0};
  // A helper's last finished iteration and its line, as the main worker
  // reads them once it has stopped the search (the helper may still be on
  // its way out of an unfinished one).
  std::mutex FinishedLock;
  TSearchReport Finished = {0, -MateScore};
  TPvLine FinishedLine;
  // Tablebase probes that gave a result, read by the main worker for the
  // info lines while the helpers count theirs.
  std::atomic<u64> TbHits{0};
  // Set when the tables ranked this search's root: the score they give is
  // reported instead of the search's, unless that is a mate.
  bool RootInTb = false;
  i32 RootTbScore = 0;
  // A helper's own pawn and material caches; the main worker uses the
  // command thread's (an empty record).
  TEvalCaches Caches;

  bool IsMain() const { return Id == 0; }
};

// The entry of a ply, for the parent to fill before searching the child.
inline void SetPly(TWorker& w, int ply, bool nullAllowed, Move excluded, bool reduced, Move previous,
                   int parentMoveNumber) {
  TStackEntry& e = w.Stack[ply < 0 ? 0 : (ply >= StackSize ? StackSize - 1 : ply)];
  e.NullAllowed = nullAllowed;
  e.Excluded = excluded;
  e.Reduced = reduced;
  e.Previous = previous;
  e.ParentMoveNumber = parentMoveNumber;
}
