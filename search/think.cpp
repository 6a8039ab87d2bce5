// Iterative deepening: the iterations of one search, the clock decisions
// between them and the "info" lines they print; the helpers' iterations.
#include <string>

#include "board/attacks.h"
#include "board/move.h"
#include "io/console.h"
#include "movegen/legalmoves.h"
#include "search/search.h"
#include "search/tablebase.h"
#include "search/threads.h"
#include "search/tt.h"

namespace {

bool InRootList(const TMoveList& rootList, Move m) {
  for (int i = 1; i <= rootList.Count; i++)
    if (rootList.Moves[i] == m) return true;
  return false;
}

void ReportNoLegalMove(const TBoard& board, TPvLine& best) {
  best.Count = 0;
  if (!SearchControl.Silent) WriteLine(board.InCheck ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
}

}  // namespace

// The move handed to "bestmove" must be legal in this position, whatever
// an interrupted first iteration left in the record from an earlier search.
void KeepBestLineInRoot(const TMoveList& rootList, TPvLine& best, bool lineFromThisSearch) {
  if (best.Count < 1 || !InRootList(rootList, best.Moves[1])) {
    best.Count = 1;
    best.Moves[1] = rootList.Moves[1];
  } else if (!lineFromThisSearch && best.Count > 1) {
    // The rest of a line from another position says nothing about this one
    // and could name an illegal move to ponder on.
    best.Count = 1;
  }
}

void ArmNodeLimit(TWorker& w) {
  TTimeControl& control = SearchControl;
  if (control.NodeLimit == 0 || w.InFirstIteration) return;
  const u64 nodes = NodesOfAllWorkers(w);
  if (nodes >= control.NodeLimit) {
    control.Stop.store(true, std::memory_order_relaxed);
    control.LimitStop = true;
    return;
  }
  // With helpers counting too, the main worker looks again after its share
  // of what is left; alone it stops on the very node.
  u64 left = control.NodeLimit - nodes;
  const int workers = SearchThreads.Count();
  if (workers > 1) left = left / u64(workers) + 1;
  if (left < u64(w.PollCountdown)) w.PollCountdown = i32(left);
}

void PollOrRearm(TWorker& w) {
  if (!w.IsMain()) {
    // A helper reads no input; the main worker counts its nodes from here.
    w.PublishedNodes.store(w.Nodes, std::memory_order_relaxed);
    w.PollCountdown = PollInterval;
    return;
  }
  TTimeControl& control = SearchControl;
  const bool wasStopped = control.Stop.load(std::memory_order_relaxed);
  if (control.Polling) {
    bool stop = wasStopped;
    PollInput(stop, w.InFirstIteration);
    w.PollCountdown = PollInterval;
    if (stop && !wasStopped) control.Stop.store(true, std::memory_order_relaxed);
  } else {
    w.PollCountdown = 50000;  // nothing to look at: come back rarely
  }
  ArmNodeLimit(w);
  if (control.Stop.load(std::memory_order_relaxed) && !wasStopped) control.NodesAtStop = NodesOfAllWorkers(w);
}

u32 AllowanceFor(int scoreBefore, int previousScore, u32 baseBudget, u32 timeMax) {
  const int swing = scoreBefore - previousScore;
  return (swing > 40 || swing < -40) ? timeMax : baseBudget;
}

u64 NodesPerSecond(u64 nodes, u32 elapsed) { return elapsed == 0 ? 0 : (nodes / elapsed) * 1000; }

std::string ScoreText(int score) {
  if (score < -MateThreshold) return " score mate -" + std::to_string((score + MateScore) / 2);
  if (score > MateThreshold) return " score mate " + std::to_string((MateScore - score) / 2);
  return " score cp " + std::to_string(score);
}

bool ProvesMateWithin(int score, int moves) { return score > MateThreshold && (MateScore - score) / 2 <= moves; }

std::string InfoLine(int iteration, u32 elapsed, u64 nodes, int score, const TPvLine& line, int multiPv,
                     u64 tbHits) {
  std::string text = "info depth " + std::to_string(iteration) +
                     (multiPv > 0 ? " multipv " + std::to_string(multiPv) : std::string()) + " time " +
                     std::to_string(elapsed) + " nodes " +
                     std::to_string(nodes) + " nps " + std::to_string(NodesPerSecond(nodes, elapsed)) +
                     ScoreText(score) + (tbHits > 0 ? " tbhits " + std::to_string(tbHits) : std::string()) +
                     " pv ";
  const int count = line.Count > 128 ? 128 : line.Count;
  for (int i = 1; i <= count; i++) text += MoveToText(line.Moves[i]) + " ";
  return text;
}

// The fractions of the allowance are compared exactly, in integers: a
// floating-point 0.6 rounds differently on the 32-bit build's x87 unit.
bool InfoLineDue(int iteration, u32 elapsed, u32 timeBudget) {
  return iteration > 9 || 2 * u64(elapsed) > u64(timeBudget);
}

bool NormalAllowanceSpent(u32 elapsed, u32 timeBudget, u32 baseBudget) {
  return 10 * u64(elapsed) > 6 * u64(timeBudget) && timeBudget == baseBudget;
}

bool MustWaitForGui(u32 timeBudget, u32 timeMax) {
  return (timeBudget == PonderAllowance && timeMax == PonderAllowance) ||
         (timeBudget == InfiniteAllowance && timeMax == InfiniteAllowance);
}

namespace {

// The line as far as its moves are legal one after the other: a line's
// last move may come from the table, where a key collision (or another
// thread) could have put a move of another position.
TPvLine PlayableLine(TBoard& board, const TPvLine& line) {
  TPvLine out;
  out.Count = 0;
  const int count = line.Count > 128 ? 128 : line.Count;
  TUndo undo[128];
  int made = 0;
  for (int i = 1; i <= count; i++) {
    const Move m = line.Moves[i];
    if (board.HistoryCount >= KeyHistorySize - 2 || !IsLegalMove(board, m)) break;
    out.Moves[i] = m;
    out.Count = i;
    if (i == count) break;
    const int us = board.SideToMove;
    SaveState(board, undo[made]);
    MakeMove(us, m, board, undo[made]);
    board.InCheck = IsAttacked(us, board.KingSq[us ^ 1], board);
    made++;
  }
  while (made > 0) {
    made--;
    UnmakeMove(board.SideToMove ^ 1, board, undo[made]);
  }
  return out;
}

u64 TbHitsOfAllWorkers() {
  u64 hits = 0;
  for (int i = 0; i < SearchThreads.Count(); i++) hits += SearchThreads.Worker(i).TbHits.load(std::memory_order_relaxed);
  return hits;
}

void WriteInfo(TWorker& w, int iteration, u32 elapsed, u64 nodes, int score, const TPvLine& line, int multiPv = 0) {
  // A root the tables rank reports their result, unless the search found a mate.
  if (w.RootInTb && score <= MateThreshold && score >= -MateThreshold) score = w.RootTbScore;
  WriteLine(InfoLine(iteration, elapsed, nodes, score, PlayableLine(w.Board, line), multiPv, TbHitsOfAllWorkers()));
}

// Where the tables hold the root position, only the moves that keep its
// best result are searched (of the searchmoves, when those leave any), and
// the search itself probes only where it still has to find the way: a root
// ranked by distance to zero makes progress by the ranking alone, and a
// drawn or lost root has nothing to win.
void RankRootByTables(TWorker& w, const TSearchLimits& limits) {
  TTimeControl& control = SearchControl;
  const int largest = TbLargest() < limits.TbProbeLimit ? TbLargest() : limits.TbProbeLimit;
  control.TbPieces = largest;
  control.TbDepth = 2 * limits.TbProbeDepth;
  control.TbRule50 = limits.TbRule50;
  w.RootInTb = false;
  for (int i = 0; i < SearchThreads.Count(); i++) SearchThreads.Worker(i).TbHits.store(0, std::memory_order_relaxed);
  if (largest <= 0 || PopCount(w.Board.Occupied[2]) > largest) return;
  static TTbRoot ranked;  // the main worker's alone, filled before the helpers start
  if (!TbRankRoot(w.Board, limits.TbRule50, ranked)) return;
  static TMoveList kept;
  kept = w.RootList;
  TbFilterRootList(kept, ranked);
  if (kept.Count > 0) w.RootList = kept;
  w.RootInTb = true;
  w.RootTbScore = ranked.Score;
  w.TbHits.store(u64(w.RootList.Count), std::memory_order_relaxed);
  if (ranked.Dtz || ranked.Result <= TbDraw) control.TbPieces = 0;
}

// The lines of a search stopped inside an iteration: the depth and score of
// its last finished iteration with the best line as it stands, and, for a
// multi-line search, that iteration's other lines (the best line's move
// may have come from one of them).
void WriteStoppedLines(TWorker& w, u32 elapsed, u64 nodes, const TRootLines* lines) {
  const TPvLine& best = w.Best;
  if (lines == nullptr) {
    WriteInfo(w, w.Report.Iterations, elapsed, nodes, w.Report.Score, best);
    return;
  }
  int number = 1;
  WriteInfo(w, w.Report.Iterations, elapsed, nodes, w.Report.Score, best, number);
  for (int j = 0; j < lines->Count; j++)
    if (lines->Lines[j].Count > 0 && best.Count > 0 && lines->Lines[j].Moves[1] != best.Moves[1])
      WriteInfo(w, w.Report.Iterations, elapsed, nodes, lines->Scores[j], lines->Lines[j], ++number);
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
    if (h.FinishedLine.Count < 1 || !InRootList(w.RootList, h.FinishedLine.Moves[1])) continue;
    best = r;
    w.Best = h.FinishedLine;
    taken = true;
  }
  if (taken) w.Report = best;
  return taken;
}

// One search: the iterations, the decisions between them and what they
// print. A fixed-depth search (tests, bench) reads no input, watches no
// clock and never waits for the GUI.
void Iterate(TWorker& w, const TSearchLimits& limits, bool fixedDepth) {
  TTimeControl& control = SearchControl;
  TBoard& board = w.Board;
  TMoveList& rootList = w.RootList;
  TPvLine& best = w.Best;
  const int iterations = limits.Depth < 1 ? MaxIterations : (limits.Depth > MaxIterations ? MaxIterations : limits.Depth);
  control.Polling = !fixedDepth;
  // A search with a limit of its own reports every iteration it finishes.
  const bool reportAll = limits.HasSearchLimit() && !fixedDepth;

  // The helpers of the last search may still be on their way out of it.
  SearchThreads.WaitForHelpers();
  w.Nodes = 0;
  control.Stop = false;
  control.LimitStop = false;
  control.NodesAtStop = 0;
  control.NodeLimit = fixedDepth ? 0 : limits.Nodes;
  control.MoveTimeLimit =
      fixedDepth || limits.MoveTime <= 0 ? NoTimeLimit : MoveTimeAllowance(limits.MoveTime, u32(limits.MoveOverhead));
  w.PollCountdown = PollInterval;
  w.InFirstIteration = true;
  ClearHistory(w.History);
  TTNewSearch();
  BuildRootList(board, rootList);
  RestrictRootList(rootList, limits);
  RankRootByTables(w, limits);
  control.StartTime = TickCount();
  control.BaseBudget = control.TimeBudget;
  w.Report = {0, -MateScore};

  // A multi-line search keeps its lines apart from the record of the best one.
  const int lineCount = limits.MultiPv < rootList.Count ? limits.MultiPv : rootList.Count;
  if (lineCount > 1 && w.DoneLines == nullptr) {
    w.DoneLines = std::make_unique<TRootLines>();
    w.WorkLines = std::make_unique<TRootLines>();
  }
  if (w.DoneLines != nullptr) w.DoneLines->Count = 0;

  // The helpers search the same root from here on, until the stop flag;
  // not when the clock allows nothing beyond the first iteration, which
  // they could not help and only slow down with their start.
  const bool helpers = SearchThreads.Count() > 1 && rootList.Count > 0 && control.TimeMax > 0;
  if (helpers) SearchThreads.StartHelpers(w, iterations);

  bool waitable = false;
  bool stopped = false, reported = false;
  if (rootList.Count == 0) {
    ReportNoLegalMove(board, best);
    // Searching an empty list would run every iteration at once.
    waitable = true;
  } else {
    int previousScore = -MateScore, scoreBefore = -MateScore;
    bool lineFromThisSearch = false;
    int i = 1;
    for (; i <= iterations; i++) {
      control.TimeBudget = AllowanceFor(scoreBefore, previousScore, control.BaseBudget, control.TimeMax);
      scoreBefore = previousScore;
      if (lineCount <= 1)
        previousScore = RootSearch(w, -MateScore, MateScore, 2 * (i - 1));
      else
        previousScore = SearchRootLines(w, 2 * (i - 1), lineCount, *w.DoneLines, *w.WorkLines);
      // Every finished root move scores above -MateScore.
      if (previousScore > -MateScore) lineFromThisSearch = true;
      if (control.Stop) break;
      w.InFirstIteration = false;
      w.Report = {i, previousScore};
      MarkRootBest(rootList, best.Moves[1]);

      const u32 elapsed = TickCount() - control.StartTime;
      // One count for the line and the node limit: the helpers go on
      // counting, and a line must not show less than the count that ends
      // the search after it.
      const u64 nodes = NodesOfAllWorkers(w);
      if (!control.Silent && (reportAll || InfoLineDue(i, elapsed, control.TimeBudget))) {
        reported = true;
        if (lineCount <= 1)
          WriteInfo(w, i, elapsed, nodes, previousScore, best);
        else
          for (int j = 0; j < w.DoneLines->Count; j++)
            WriteInfo(w, i, elapsed, nodes, w.DoneLines->Scores[j], w.DoneLines->Lines[j], j + 1);
      }
      if (NormalAllowanceSpent(elapsed, control.TimeBudget, control.BaseBudget)) {
        waitable = i >= MaxIterations - 1;
        break;
      }
      // The limits of the command end the search between iterations too;
      // a ponder or infinite search still holds its answer for the GUI.
      const bool limitReached = (limits.Mate > 0 && ProvesMateWithin(previousScore, limits.Mate)) ||
                                (control.NodeLimit != 0 && nodes >= control.NodeLimit) ||
                                elapsed >= control.MoveTimeLimit;
      if (limitReached) {
        waitable = true;
        break;
      }
      ArmNodeLimit(w);
    }
    if (i > iterations) waitable = true;
    if (control.LimitStop) waitable = true;
    KeepBestLineInRoot(rootList, best, lineFromThisSearch);
    stopped = control.Stop;
  }

  // The helpers stop with the flag; the answer does not wait for them.
  if (helpers) control.Stop = true;
  // The count of every worker, or the one at which the search stopped (the
  // nodes visited after it only return).
  w.SearchNodes = stopped && control.NodesAtStop != 0 ? control.NodesAtStop : NodesOfAllWorkers(w);
  if (rootList.Count > 0) {
    const u32 elapsed = TickCount() - control.StartTime;
    // A node-limited search that stopped inside an iteration reports the
    // count it stopped at, with the line as it stands. So does a search for
    // the GUI that has printed nothing (its first nine iterations stay
    // silent under a clock): a move must not come without its depth, score
    // and nodes, which match runners record and GUIs show.
    const bool nodeLimitStop = control.LimitStop && control.NodeLimit != 0 && stopped;
    if (!control.Silent && w.Report.Iterations > 0 && (nodeLimitStop || (!reported && !fixedDepth)))
      WriteStoppedLines(w, elapsed, w.SearchNodes, lineCount > 1 ? w.DoneLines.get() : nullptr);
    // A helper that finished a deeper iteration with a score no worse gives
    // the move (a multi-line search keeps its own lines).
    if (helpers && lineCount <= 1 && w.Report.Iterations > 0 && TakeDeeperHelper(w) && !control.Silent)
      WriteInfo(w, w.Report.Iterations, elapsed, w.SearchNodes, w.Report.Score, best);
  }

  if (!fixedDepth && waitable && MustWaitForGui(control.TimeBudget, control.TimeMax)) WaitForStop();
  control.Polling = true;
  w.InFirstIteration = false;
  control.NodeLimit = 0;
  control.MoveTimeLimit = NoTimeLimit;
}

}  // namespace

void Think(TWorker& w, int maxIterations) {
  const bool fixedDepth = maxIterations < MaxIterations;
  if (fixedDepth) {
    SearchControl.TimeBudget = NoTimeLimit;
    SearchControl.TimeMax = NoTimeLimit;
  }
  TSearchLimits limits;
  if (maxIterations < MaxIterations) limits.Depth = maxIterations < 1 ? 1 : maxIterations;
  Iterate(w, limits, fixedDepth);
}

void Think(TWorker& w, const TSearchLimits& limits) { Iterate(w, limits, false); }

void HelperSearch(TWorker& w, int maxIterations) {
  w.Nodes = 0;
  w.PollCountdown = PollInterval;
  w.InFirstIteration = false;
  w.Report = {0, -MateScore};
  w.Best.Count = 0;
  ClearHistory(w.History);
  for (int i = 1; i <= maxIterations; i++) {
    if (HelperSkips(w.Id, i)) continue;
    const int score = RootSearch(w, -MateScore, MateScore, 2 * (i - 1), false);
    if (SearchControl.Stop.load(std::memory_order_relaxed)) break;
    w.Report = {i, score};
    MarkRootBest(w.RootList, w.Best.Moves[1]);
    std::lock_guard<std::mutex> lock(w.FinishedLock);
    w.Finished = w.Report;
    w.FinishedLine = w.Best;
  }
  w.PublishedNodes.store(w.Nodes, std::memory_order_relaxed);
}
