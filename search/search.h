// The driver of a search: iterative deepening over the root moves, with
// the clock decisions between iterations and the helpers beside it.
#pragma once

#include "board/board.h"
#include "tree/plan.h"
#include "tree/rootmoves.h"
#include "tree/tree.h"
#include "tree/worker.h"

// A fixed-depth search of the main worker's position (tests, bench): no
// clock, no limit but maxIterations, with the helper threads the pool has.
// The line found is w.Best, what the search finished w.Report.
void Think(TWorker& w, int maxIterations, bool silent = false);
// The search of a plan (a "go"): the pool makes it the current one. The
// shared flags start clear unless the caller has cleared them already (so
// that a "stop" heard since is kept).
void Think(TWorker& w, const TSearchPlan& plan, bool clearFlags = true);
// A helper's part of a search: iterations over its copy of the root, as
// far as the stop flag or maxIterations lets it, printing nothing.
void HelperSearch(TWorker& w, int maxIterations);

// ---- The root ----

void BuildRootMoves(TBoard& board, TRootMoves& moves);
// Keeps only the root moves the limits name ("searchmoves"), in their order;
// when none of them is a root move, the list stays whole.
void RestrictRootMoves(TRootMoves& moves, const TSearchLimits& limits);
// One iteration over moves from w.Board, the line found in best. mainLine is
// false for the second and later lines of a multi-line search, and for the
// helpers: their new best moves do not take the larger allowance.
int RootSearch(TWorker& w, int alpha, int beta, int depth, TRootMoves& moves, TPvLine& best, bool mainLine);
// One iteration over the worker's own root moves, the line in w.Best.
inline int RootSearch(TWorker& w, int alpha, int beta, int depth, bool mainLine = true) {
  return RootSearch(w, alpha, beta, depth, w.RootMoves, w.Best, mainLine);
}

// One iteration of a search for the count best lines: the root is searched
// once per line, each time over the moves no earlier line has taken, with a
// full window, so every line's score is exact for its move. The lines of
// the last finished iteration (w.MultiPv) are tried first; when the
// iteration finishes they are replaced by its own, best first, each line's
// score and moves kept in its root move. The first line is searched into
// w.Best. Returns the first line's score.
int SearchRootLines(TWorker& w, int depth, int count);

// The move handed to "bestmove" must be legal in this position: a line whose
// first move is not a root move gives way to the first root move, and a
// line left from an earlier search keeps no move to ponder on.
void KeepBestLineInRoot(const TRootMoves& moves, TPvLine& best, bool lineFromThisSearch);

// ---- The driver's decisions, one rule each ----

// The allowance for the next iteration: the larger one after a swing of
// more than 40 centipawns between the last two finished iterations.
u32 AllowanceFor(int scoreBefore, int previousScore, u32 baseBudget, u32 timeMax);
// Whether a finished iteration's score proves a mate in at most moves
// moves for the side to move.
bool ProvesMateWithin(int score, int moves);
// With the normal allowance in force no iteration starts after 60 % of it.
bool NormalAllowanceSpent(u32 elapsed, u32 timeBudget, u32 baseBudget);
// A ponder or infinite search must not answer before the GUI does.
bool MustWaitForGui(u32 timeBudget, u32 timeMax);
