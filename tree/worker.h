// The state one search thread owns: everything a search mutates lives in
// its worker, so several workers can search side by side. Every search
// function takes its worker first.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "board/board.h"
#include "eval/evaluation.h"
#include "movegen/movegen.h"
#include "tree/history.h"
#include "tree/node.h"
#include "tree/plan.h"
#include "tree/rootmoves.h"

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

// The lines of a multi-line search: the root moves that head them, best
// first, as an index into the root moves.
constexpr int MaxMultiPv = 256;
struct TMultiPv {
  i32 Count = 0;
  i32 Index[MaxMultiPv];
};

// The lines of the iteration being searched, until it finishes, and the
// root moves one line searches over.
struct TLineWork {
  i32 Count = 0;
  i32 Index[MaxMultiPv];
  i32 Scores[MaxMultiPv];
  TPvLine Lines[MaxMultiPv];
  TRootMoves Rest;
};

// The allowance in force while the main worker searches, which the score
// swing, a new best move and "ponderhit" change, and its record of why the
// search stopped.
struct TClock {
  u32 Budget = NoTimeLimit;
  u32 Max = NoTimeLimit;
  u32 Base = NoTimeLimit;  // the normal allowance, before any swing
  bool PonderHitTaken = false;
  // Set when the node or move-time limit ended the search, and the node
  // count of all workers at the moment it stopped: the nodes visited after
  // it only return.
  bool LimitStop = false;
  u64 NodesAtStop = 0;
};

// The plan of a worker that no pool has given one: a fixed-depth search.
inline const TSearchPlan FixedDepthPlan{};

struct TWorker {
#if !defined(_WIN32)
  // Every node reads and writes the worker's board, history and stack: on
  // large pages, as the table and the caches are, those reads spare misses
  // in the address translation cache. Windows gives a player's account no
  // large pages, and there a worker aligned to one was no faster: it stays
  // where the heap puts it.
  static void* operator new(size_t bytes);
  static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept;
#endif

  // 0 is the main worker, which watches the clock, prints and answers; the
  // helpers search only.
  i32 Id = 0;
  // The search's plan and shared record. A worker on its own (in tests)
  // searches by the fixed-depth plan with a shared record of its own.
  const TSearchPlan* Plan = &FixedDepthPlan;
  TSearchShared* Shared = &OwnShared;
  TSearchShared OwnShared;
  TBoard Board;
  THistory History;
  TPvLine Best;
  TStackEntry Stack[StackSize];
  // Counted in 64 bits: a long analysis passes 2^32 nodes within an hour.
  u64 Nodes = 0;
  i32 PollCountdown = 0;
  // The deepest ply a node of the current iteration has reached, quiescence
  // included (the root is ply 1); the driver clears it per iteration.
  i32 SelDepth = 0;
  // A helper's count as far as it has added it to the shared total.
  u64 PublishedNodes = 0;
  // The main worker's record of its last search's count over all workers
  // (the count at which a limit stopped it).
  u64 SearchNodes = 0;
  TClock Clock;
  // Set while the main worker's first iteration runs: the clock cannot end
  // it, so the move played always comes from a finished search of this
  // position (the iteration takes a third of a millisecond on average).
  bool InFirstIteration = false;
  TSearchReport Report = {0, -MateScore};
  // The lines of a multi-line search (only the main worker searches
  // several) and its scratch space, made on first use.
  TMultiPv MultiPv;
  std::unique_ptr<TLineWork> LineWork;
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
  // The root moves, with their lines: large and read only between root
  // moves, so kept behind everything a node touches.
  TRootMoves RootMoves;

  bool IsMain() const { return Id == 0; }
  bool Stopped() const { return Shared->Stop.load(std::memory_order_relaxed); }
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
