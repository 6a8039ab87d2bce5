// Iterative deepening: the iterations of one search, the clock decisions
// between them and the "info" lines they print.
#include <string>

#include "board/move.h"
#include "io/console.h"
#include "search/search.h"
#include "search/tt.h"

bool PollingEnabled = true;
bool SearchSilent = false;
TSearchReport LastSearch = {0, -MateScore};

namespace {

bool InRootList(const TMoveList& rootList, Move m) {
  for (int i = 1; i <= rootList.Count; i++)
    if (rootList.Moves[i] == m) return true;
  return false;
}

void ReportNoLegalMove(const TBoard& board, TPvLine& best) {
  best.Count = 0;
  if (!SearchSilent) WriteLine(board.InCheck ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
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

void ArmNodeLimit() {
  TTimeControl& control = SearchControl;
  if (control.NodeLimit == 0 || control.InFirstIteration) return;
  if (control.Nodes >= control.NodeLimit) {
    control.Stop = true;
    control.LimitStop = true;
  } else if (control.NodeLimit - control.Nodes < u64(control.PollCountdown)) {
    control.PollCountdown = i32(control.NodeLimit - control.Nodes);
  }
}

void PollOrRearm() {
  TTimeControl& control = SearchControl;
  const bool wasStopped = control.Stop;
  if (PollingEnabled)
    PollInput(control.Stop);
  else
    control.PollCountdown = 50000;  // nothing to look at: come back rarely
  ArmNodeLimit();
  if (control.Stop && !wasStopped) control.NodesAtStop = control.Nodes;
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

std::string InfoLine(int iteration, u32 elapsed, u64 nodes, int score, const TPvLine& line, int multiPv) {
  std::string text = "info depth " + std::to_string(iteration) +
                     (multiPv > 0 ? " multipv " + std::to_string(multiPv) : std::string()) + " time " +
                     std::to_string(elapsed) + " nodes " +
                     std::to_string(nodes) + " nps " + std::to_string(NodesPerSecond(nodes, elapsed)) +
                     ScoreText(score) + " pv ";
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

// The lines of a search stopped inside an iteration: the depth and score of
// its last finished iteration with the best line as it stands, and, for a
// multi-line search, that iteration's other lines (the best line's move
// may have come from one of them).
void WriteStoppedLines(u32 elapsed, const TPvLine& best, const TRootLines* lines) {
  const u64 nodes = SearchControl.Nodes;
  if (lines == nullptr) {
    WriteLine(InfoLine(LastSearch.Iterations, elapsed, nodes, LastSearch.Score, best));
    return;
  }
  int number = 1;
  WriteLine(InfoLine(LastSearch.Iterations, elapsed, nodes, LastSearch.Score, best, number));
  for (int j = 0; j < lines->Count; j++)
    if (lines->Lines[j].Count > 0 && best.Count > 0 && lines->Lines[j].Moves[1] != best.Moves[1])
      WriteLine(InfoLine(LastSearch.Iterations, elapsed, nodes, lines->Scores[j], lines->Lines[j], ++number));
}

// One search: the iterations, the decisions between them and what they
// print. A fixed-depth search (tests, bench) reads no input, watches no
// clock and never waits for the GUI.
void Iterate(TBoard& board, THistory& history, TPvLine& best, const TSearchLimits& limits, bool fixedDepth) {
  TTimeControl& control = SearchControl;
  const int iterations = limits.Depth < 1 ? MaxIterations : (limits.Depth > MaxIterations ? MaxIterations : limits.Depth);
  PollingEnabled = !fixedDepth;
  // A search with a limit of its own reports every iteration it finishes.
  const bool reportAll = limits.HasSearchLimit() && !fixedDepth;

  control.Nodes = 0;
  control.Stop = false;
  control.LimitStop = false;
  control.NodesAtStop = 0;
  control.NodeLimit = fixedDepth ? 0 : limits.Nodes;
  control.MoveTimeLimit =
      fixedDepth || limits.MoveTime <= 0 ? NoTimeLimit : MoveTimeAllowance(limits.MoveTime, u32(limits.MoveOverhead));
  control.PollCountdown = PollInterval;
  control.InFirstIteration = true;
  ClearHistory(history);
  TTNewSearch();
  TMoveList rootList;
  BuildRootList(board, rootList);
  RestrictRootList(rootList, limits);
  control.StartTime = TickCount();
  control.BaseBudget = control.TimeBudget;
  LastSearch = {0, -MateScore};

  // A multi-line search keeps its lines apart from the record of the best one.
  const int lineCount = limits.MultiPv < rootList.Count ? limits.MultiPv : rootList.Count;
  static TRootLines done, work;
  done.Count = 0;

  bool waitable = false;
  if (rootList.Count == 0) {
    ReportNoLegalMove(board, best);
    // Searching an empty list would run every iteration at once.
    waitable = true;
  } else {
    int previousScore = -MateScore, scoreBefore = -MateScore;
    bool lineFromThisSearch = false, reported = false;
    int i = 1;
    for (; i <= iterations; i++) {
      control.TimeBudget = AllowanceFor(scoreBefore, previousScore, control.BaseBudget, control.TimeMax);
      scoreBefore = previousScore;
      if (lineCount <= 1)
        previousScore = RootSearch(board, history, -MateScore, MateScore, 2 * (i - 1), rootList, best);
      else
        previousScore = SearchRootLines(board, history, 2 * (i - 1), lineCount, rootList, best, done, work);
      // Every finished root move scores above -MateScore.
      if (previousScore > -MateScore) lineFromThisSearch = true;
      if (control.Stop) break;
      control.InFirstIteration = false;
      LastSearch = {i, previousScore};
      MarkRootBest(rootList, best.Moves[1]);

      const u32 elapsed = TickCount() - control.StartTime;
      if (!SearchSilent && (reportAll || InfoLineDue(i, elapsed, control.TimeBudget))) {
        reported = true;
        if (lineCount <= 1)
          WriteLine(InfoLine(i, elapsed, control.Nodes, previousScore, best));
        else
          for (int j = 0; j < done.Count; j++)
            WriteLine(InfoLine(i, elapsed, control.Nodes, done.Scores[j], done.Lines[j], j + 1));
      }
      if (NormalAllowanceSpent(elapsed, control.TimeBudget, control.BaseBudget)) {
        waitable = i >= MaxIterations - 1;
        break;
      }
      // The limits of the command end the search between iterations too;
      // a ponder or infinite search still holds its answer for the GUI.
      const bool limitReached = (limits.Mate > 0 && ProvesMateWithin(previousScore, limits.Mate)) ||
                                (control.NodeLimit != 0 && control.Nodes >= control.NodeLimit) ||
                                elapsed >= control.MoveTimeLimit;
      if (limitReached) {
        waitable = true;
        break;
      }
      ArmNodeLimit();
    }
    if (i > iterations) waitable = true;
    if (control.LimitStop) waitable = true;
    KeepBestLineInRoot(rootList, best, lineFromThisSearch);
    if (control.Stop && control.NodesAtStop != 0) control.Nodes = control.NodesAtStop;
    // A node-limited search that stopped inside an iteration reports the
    // count it stopped at, with the line as it stands. So does a search for
    // the GUI that has printed nothing (its first nine iterations stay
    // silent under a clock): a move must not come without its depth, score
    // and nodes, which match runners record and GUIs show.
    const bool nodeLimitStop = control.LimitStop && control.NodeLimit != 0 && control.Stop;
    if (!SearchSilent && LastSearch.Iterations > 0 && (nodeLimitStop || (!reported && !fixedDepth)))
      WriteStoppedLines(TickCount() - control.StartTime, best, lineCount > 1 ? &done : nullptr);
  }

  if (!fixedDepth && waitable && MustWaitForGui(control.TimeBudget, control.TimeMax)) WaitForStop();
  PollingEnabled = true;
  control.InFirstIteration = false;
  control.NodeLimit = 0;
  control.MoveTimeLimit = NoTimeLimit;
}

}  // namespace

void Think(TBoard& board, THistory& history, TPvLine& best, int maxIterations) {
  const bool fixedDepth = maxIterations < MaxIterations;
  if (fixedDepth) {
    SearchControl.TimeBudget = NoTimeLimit;
    SearchControl.TimeMax = NoTimeLimit;
  }
  TSearchLimits limits;
  if (maxIterations < MaxIterations) limits.Depth = maxIterations < 1 ? 1 : maxIterations;
  Iterate(board, history, best, limits, fixedDepth);
}

void Think(TBoard& board, THistory& history, TPvLine& best, const TSearchLimits& limits) {
  Iterate(board, history, best, limits, false);
}
