// Iterative deepening, root search, main alpha-beta search and quiescence.
#pragma once

#include <string>

#include "board/board.h"
#include "search/timecontrol.h"
#include "movegen/movegen.h"
#include "search/limits.h"
#include "search/history.h"
#include "search/node.h"
#include "search/worker.h"

constexpr int MaxIterations = 64;

// Builds the reduction tables; part of start-up.
void InitSearchTables();

// Runs one whole search of the main worker's position under the allowances
// of SearchControl, with the helper threads the pool has. maxIterations
// below 64 limits the iterations (fixed-depth searches of tests and bench,
// which read no input and watch no clock). The line found is w.Best, what
// the search finished w.Report.
void Think(TWorker& w, int maxIterations = MaxIterations);
// The search of a "go": the allowances of SearchControl and the limits of
// the command, reading the input and the clock as it goes.
void Think(TWorker& w, const TSearchLimits& limits);
// A helper's part of a search: iterations over its copy of the root, as
// far as the stop flag or maxIterations lets it, printing nothing.
void HelperSearch(TWorker& w, int maxIterations);

int Quiesce(TWorker& w, int alpha, int beta, int qdepth, int ply, TPvLine& variation);

// ---- The searches below the driver ----

// The node's facts from its parent (null move allowed, excluded move,
// reduced, previous move, parent's move number) are in w.Stack[ply].
int AlphaBeta(TWorker& w, int alpha, int beta, int depth, int ply, TPvLine& variation);

// Material a capture wins in delta pruning, by signed piece code.
extern const SignedArray<i32, -6, 6> QsPieceValue;
bool IsPassedPawnPush(const TBoard& board, Move m);

constexpr i32 RootBestScore = 2100000000;

void BuildRootList(TBoard& board, TMoveList& rootList);
// Keeps only the root moves the limits name ("searchmoves"), in their order;
// when none of them is in the list, the list stays whole.
void RestrictRootList(TMoveList& rootList, const TSearchLimits& limits);
// One iteration over w.RootList from w.Board, the line found in w.Best.
// mainLine is false for the second and later lines of a multi-line search,
// and for the helpers: their new best moves do not take the larger allowance.
int RootSearch(TWorker& w, int alpha, int beta, int depth, bool mainLine = true);
// The same over another list of root moves, the line found in best.
int RootSearch(TWorker& w, int alpha, int beta, int depth, TMoveList& rootList, TPvLine& best, bool mainLine);

// One iteration of a search for the count best lines: the root is searched
// once per line, each time over the moves no earlier line has taken, with a
// full window, so every line's score is exact for its move. done holds the
// lines of the last finished iteration (their moves are tried first) and is
// replaced by this iteration's when it finishes; work is scratch space. The
// first line is searched into w.Best. Returns the first line's score.
int SearchRootLines(TWorker& w, int depth, int count, TRootLines& done, TRootLines& work);
void MarkRootBest(TMoveList& rootList, Move m);
// The move handed to "bestmove" must be legal in this position: a line whose
// first move is not in the root list gives way to the first root move, and
// a line left from an earlier search keeps no move to ponder on.
void KeepBestLineInRoot(const TMoveList& rootList, TPvLine& best, bool lineFromThisSearch);

// The variation of a node: its move followed by the child's variation,
// cut to what the record holds.
inline void ExtendLine(TPvLine& line, Move m, const TPvLine& child) {
  line.Moves[1] = m;
  int count = child.Count < 0 ? 0 : child.Count;
  if (count > 127) count = 127;
  for (int i = 1; i <= count; i++) line.Moves[i + 1] = child.Moves[i];
  line.Count = count + 1;
}

inline void SingleMoveLine(TPvLine& line, Move m) {
  line.Count = m != 0 ? 1 : 0;
  line.Moves[1] = m;
}

// ---- Node counting and the input poll ----

// The main worker polls the input and the clock; a helper publishes its
// node count.
void PollOrRearm(TWorker& w);

// Where a node limit is set, the main worker's next poll falls on the node
// that reaches it (with helpers, on a share of what is left).
void ArmNodeLimit(TWorker& w);

inline void CountNode(TWorker& w) {
  w.Nodes++;
  if (--w.PollCountdown < 1) PollOrRearm(w);
}

// The nodes of the search so far: the main worker's own count and what the
// helpers have published (exactly the main worker's with no helper).
u64 NodesOfAllWorkers(const TWorker& main);

// ---- The driver's decisions and output, one rule each ----

// The allowance for the next iteration: the larger one after a swing of
// more than 40 centipawns between the last two finished iterations.
u32 AllowanceFor(int scoreBefore, int previousScore, u32 baseBudget, u32 timeMax);
u64 NodesPerSecond(u64 nodes, u32 elapsed);
std::string ScoreText(int score);
// multiPv above 0 puts " multipv N" after the depth.
// tbHits above 0 puts " tbhits N" before the line.
std::string InfoLine(int iteration, u32 elapsed, u64 nodes, int score, const TPvLine& line, int multiPv = 0,
                     u64 tbHits = 0);
// Whether a finished iteration's score proves a mate in at most moves
// moves for the side to move.
bool ProvesMateWithin(int score, int moves);
// The first nine iterations of a short search stay silent.
bool InfoLineDue(int iteration, u32 elapsed, u32 timeBudget);
// With the normal allowance in force no iteration starts after 60 % of it.
bool NormalAllowanceSpent(u32 elapsed, u32 timeBudget, u32 baseBudget);
// A ponder or infinite search must not answer before the GUI does.
bool MustWaitForGui(u32 timeBudget, u32 timeMax);
