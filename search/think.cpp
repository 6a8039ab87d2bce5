// Iterative deepening: the iterations of one search and the clock
// decisions between them; the helpers' iterations.
#include <string>

#include "io/console.h"
#include "search/info.h"
#include "search/plan.h"
#include "search/search.h"
#include "search/threads.h"
#include "store/tablebase.h"
#include "store/tt.h"

// The move handed to "bestmove" must be legal in this position, whatever
// an interrupted first iteration left in the record from an earlier search.
void KeepBestLineInRoot(const TRootMoves& moves, TPvLine& best, bool lineFromThisSearch) {
  if (best.Count < 1 || !moves.Contains(best.Moves[1])) {
    best.Count = 1;
    best.Moves[1] = moves.Moves[1].MoveWord;
  } else if (!lineFromThisSearch && best.Count > 1) {
    // The rest of a line from another position says nothing about this one
    // and could name an illegal move to ponder on.
    best.Count = 1;
  }
}

u32 AllowanceFor(int scoreBefore, int previousScore, u32 baseBudget, u32 timeMax) {
  const int swing = scoreBefore - previousScore;
  return (swing > 40 || swing < -40) ? timeMax : baseBudget;
}

bool ProvesMateWithin(int score, int moves) { return score > MateThreshold && (MateScore - score) / 2 <= moves; }

// The fraction of the allowance is compared exactly, in integers: a
// floating-point 0.6 rounds differently on the 32-bit build's x87 unit.
bool NormalAllowanceSpent(u32 elapsed, u32 timeBudget, u32 baseBudget) {
  return 10 * u64(elapsed) > 6 * u64(timeBudget) && timeBudget == baseBudget;
}

bool MustWaitForGui(u32 timeBudget, u32 timeMax) {
  return (timeBudget == PonderAllowance && timeMax == PonderAllowance) ||
         (timeBudget == InfiniteAllowance && timeMax == InfiniteAllowance);
}

namespace {

// Where the tables hold the root position, only the moves that keep its
// best result are searched (of the searchmoves, when those leave any);
// the plan takes the probes the tables leave to the tree.
void ApplyTablesToRoot(TWorker& w, TSearchPlan& plan) {
  w.RootInTb = false;
  for (int i = 0; i < SearchThreads.Count(); i++) SearchThreads.Worker(i).TbHits.store(0, std::memory_order_relaxed);
  TTbRoot ranked;
  bool rootRanked = false;
  plan.Tb = TbRootPolicy(w.Board, plan.Tb, ranked, rootRanked);
  if (!rootRanked) return;
  TRootMoves& moves = w.RootMoves;
  moves.KeepOnlyIfAny([&](Move m) { return TbKeeps(ranked, m); });
  for (int i = 1; i <= moves.Count; i++)
    if (TbKeeps(ranked, moves.Moves[i].MoveWord)) moves.Moves[i].TbRank = ranked.Rank;
  w.RootInTb = true;
  w.RootTbScore = ranked.Score;
  w.TbHits.store(u64(moves.Count), std::memory_order_relaxed);
}

// Helper h skips iteration i when ((i + phase) / size) is odd: the helpers
// spread over the depths, so that some search a ply deeper than the main
// worker and fill the table ahead of it.
constexpr int SkipSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SkipPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

bool HelperSkips(int id, int iteration) {
  const int k = id % 20;
  return ((iteration + SkipPhase[k]) / SkipSize[k]) % 2 != 0;
}

// The helper whose finished iterations went deeper than the main worker's,
// with a score at least the main worker's and a first move of the root
// (the deepest of them, the best score among equals), copied into w.Best
// and w.Report; false when none did.
bool TakeDeeperHelper(TWorker& w) {
  TSearchReport best = w.Report;
  bool taken = false;
  for (int i = 1; i < SearchThreads.Count(); i++) {
    TWorker& h = SearchThreads.Worker(i);
    std::lock_guard<std::mutex> lock(h.FinishedLock);
    const TSearchReport r = h.Finished;
    if (r.Iterations <= best.Iterations || r.Score < w.Report.Score) continue;
    if (r.Iterations == best.Iterations && taken && r.Score <= best.Score) continue;
    if (h.FinishedLine.Count < 1 || !w.RootMoves.Contains(h.FinishedLine.Moves[1])) continue;
    best = r;
    w.Best = h.FinishedLine;
    taken = true;
  }
  if (taken) w.Report = best;
  return taken;
}

// Sets the main worker up for the search of plan: the pool takes the plan
// (with the root's tablebase policy and the start of the clock), the clock
// starts with the plan's allowances.
void BeginSearch(TWorker& w, TSearchPlan plan, bool clearFlags) {
  // The helpers of the last search may still be on their way out of it.
  SearchThreads.WaitForHelpers();
  w.Nodes = 0;
  w.PollCountdown = PollInterval;
  w.InFirstIteration = true;
  ClearHistory(w.History);
  TTNewSearch();
  BuildRootMoves(w.Board, w.RootMoves);
  RestrictRootMoves(w.RootMoves, plan.Limits);
  ApplyTablesToRoot(w, plan);
  plan.StartTime = TickCount();
  SearchThreads.BeginSearch(w, plan, clearFlags);
  w.Clock = TClock();
  w.Clock.Budget = w.Clock.Base = plan.Budget;
  w.Clock.Max = plan.Max;
  w.Report = {0, -MateScore};
  w.MultiPv.Count = 0;
}

// One search: the iterations, the decisions between them and what they
// print. A fixed-depth search (tests, bench) watches no clock and never
// waits for the GUI.
void Iterate(TWorker& w) {
  const TSearchPlan& plan = *w.Plan;
  TSearchShared& shared = *w.Shared;
  TClock& clock = w.Clock;
  TRootMoves& rootList = w.RootMoves;
  TPvLine& best = w.Best;
  const int iterations = plan.Iterations;
  const int lineCount = plan.MultiPv < rootList.Count ? plan.MultiPv : rootList.Count;

  // The helpers search the same root once the first iteration is done,
  // until the stop flag: that iteration, which the clock cannot end, runs
  // alone, so that many threads on few processors cannot hold it up. Not
  // when the clock allows nothing beyond it: they could not help.
  const bool helpers = SearchThreads.Count() > 1 && rootList.Count > 0 && clock.Max > 0 && iterations > 1;
  bool helpersStarted = false;

  bool waitable = false;
  // The stop flag cut an iteration short. Read where the loop breaks, not
  // after it: a "stop" that arrives once the last iteration has reported
  // finds nothing to report again.
  bool stopped = false;
  if (rootList.Count == 0) {
    best.Count = 0;
    if (!plan.Silent) WriteNoLegalMove(w.Board);
    // Searching an empty list would run every iteration at once.
    waitable = true;
  } else {
    int previousScore = -MateScore, scoreBefore = -MateScore;
    bool lineFromThisSearch = false;
    int i = 1;
    for (; i <= iterations; i++) {
      clock.Budget = AllowanceFor(scoreBefore, previousScore, clock.Base, clock.Max);
      PublishDeadline(w);
      scoreBefore = previousScore;
      w.SelDepth = 0;
      if (lineCount <= 1)
        previousScore = RootSearch(w, -MateScore, MateScore, 2 * (i - 1));
      else
        previousScore = SearchRootLines(w, 2 * (i - 1), lineCount);
      // Every finished root move scores above -MateScore.
      if (previousScore > -MateScore) lineFromThisSearch = true;
      if (w.Stopped()) {
        stopped = true;
        break;
      }
      w.InFirstIteration = false;
      w.Report = {i, previousScore};
      MarkRootBest(rootList, best.Moves[1]);

      const u32 elapsed = TickCount() - plan.StartTime;
      // One count for the line and the node limit: the helpers go on
      // counting, and a line must not show less than the count that ends
      // the search after it.
      const u64 nodes = NodesOfAllWorkers(w);
      if (!plan.Silent) {
        if (lineCount <= 1) {
          WriteInfo(w, i, elapsed, nodes, previousScore, best);
        } else {
          for (int k = 0; k < w.MultiPv.Count; k++) {
            TRootMove& r = rootList.Moves[w.MultiPv.Index[k]];
            WriteInfo(w, i, elapsed, nodes, r.Score, r.Line, k + 1);
          }
        }
      }
      if (NormalAllowanceSpent(elapsed, clock.Budget, clock.Base)) {
        waitable = i >= MaxIterations - 1;
        break;
      }
      // The limits of the command end the search between iterations too;
      // a ponder or infinite search still holds its answer for the GUI.
      const bool limitReached = (plan.Limits.Mate > 0 && ProvesMateWithin(previousScore, plan.Limits.Mate)) ||
                                (plan.NodeLimit != 0 && nodes >= plan.NodeLimit) || elapsed >= plan.MoveTimeLimit;
      if (limitReached) {
        waitable = true;
        break;
      }
      ArmNodeLimit(w);
      if (helpers && !helpersStarted) {
        // The next iteration's deadline first: woken helpers may keep the
        // main worker's thread from a processor for a while.
        clock.Budget = AllowanceFor(scoreBefore, previousScore, clock.Base, clock.Max);
        PublishDeadline(w);
        SearchThreads.StartHelpers(w, iterations);
        helpersStarted = true;
      }
    }
    if (i > iterations) waitable = true;
    if (clock.LimitStop) waitable = true;
    KeepBestLineInRoot(rootList, best, lineFromThisSearch);
  }

  // The helpers stop with the flag; the answer does not wait for them.
  if (helpersStarted) shared.Stop.store(true);
  // The count of every worker, or the one at which the search stopped (the
  // nodes visited after it only return).
  w.SearchNodes = stopped && clock.NodesAtStop != 0 ? clock.NodesAtStop : NodesOfAllWorkers(w);
  if (rootList.Count > 0) {
    const u32 elapsed = TickCount() - plan.StartTime;
    // A search that went on past its last line (stopped inside an
    // iteration) prints that line again with the time and nodes of the
    // answer, so that the GUI's last word matches what the move cost; a
    // node-limited one shows the count it stopped at.
    if (!plan.Silent && w.Report.Iterations > 0 && stopped)
      WriteStoppedLines(w, elapsed, w.SearchNodes, lineCount > 1);
    // A helper that finished a deeper iteration with a score no worse gives
    // the move (a multi-line search keeps its own lines).
    if (helpersStarted && lineCount <= 1 && w.Report.Iterations > 0 && TakeDeeperHelper(w) && !plan.Silent)
      WriteInfo(w, w.Report.Iterations, elapsed, w.SearchNodes, w.Report.Score, best);
  }

  if (!plan.FixedDepth && waitable && MustWaitForGui(clock.Budget, clock.Max)) shared.WaitForGui();
  w.InFirstIteration = false;
}

}  // namespace

void Think(TWorker& w, int maxIterations, bool silent) {
  TSearchPlan plan = FixedDepthPlanFor(maxIterations, SearchThreads.Count());
  plan.Silent = silent;
  BeginSearch(w, plan, true);
  Iterate(w);
}

void Think(TWorker& w, const TSearchPlan& plan, bool clearFlags) {
  BeginSearch(w, plan, clearFlags);
  Iterate(w);
}

void HelperSearch(TWorker& w, int maxIterations) {
  w.Nodes = 0;
  w.PublishedNodes = 0;
  w.PollCountdown = PollInterval;
  w.InFirstIteration = false;
  w.Report = {0, -MateScore};
  w.Best.Count = 0;
  ClearHistory(w.History);
  for (int i = 1; i <= maxIterations; i++) {
    if (HelperSkips(w.Id, i)) continue;
    const int score = RootSearch(w, -MateScore, MateScore, 2 * (i - 1), false);
    if (w.Stopped()) break;
    w.Report = {i, score};
    MarkRootBest(w.RootMoves, w.Best.Moves[1]);
    std::lock_guard<std::mutex> lock(w.FinishedLock);
    w.Finished = w.Report;
    w.FinishedLine = w.Best;
  }
  w.Shared->HelperNodes.fetch_add(w.Nodes - w.PublishedNodes, std::memory_order_relaxed);
  w.PublishedNodes = w.Nodes;
}
