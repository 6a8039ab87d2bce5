// The "info" lines of a search.
#include "search/info.h"

#include "board/attacks.h"
#include "board/move.h"
#include "io/console.h"
#include "movegen/legalmoves.h"
#include "search/threads.h"

u64 NodesPerSecond(u64 nodes, u32 elapsed) { return elapsed == 0 ? 0 : (nodes / elapsed) * 1000; }

std::string ScoreText(int score) {
  if (score < -MateThreshold) return " score mate -" + std::to_string((score + MateScore) / 2);
  if (score > MateThreshold) return " score mate " + std::to_string((MateScore - score) / 2);
  return " score cp " + std::to_string(score);
}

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
    SaveState(board, undo[made]);
    PlayMove(board, m, undo[made]);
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

}  // namespace

void WriteInfo(TWorker& w, int iteration, u32 elapsed, u64 nodes, int score, const TPvLine& line, int multiPv) {
  // A root the tables rank reports their result, unless the search found a mate.
  if (w.RootInTb && score <= MateThreshold && score >= -MateThreshold) score = w.RootTbScore;
  WriteLine(InfoLine(iteration, elapsed, nodes, score, PlayableLine(w.Board, line), multiPv, TbHitsOfAllWorkers()));
}

void WriteStoppedLines(TWorker& w, u32 elapsed, u64 nodes, bool multiLine) {
  const TPvLine& best = w.Best;
  if (!multiLine) {
    WriteInfo(w, w.Report.Iterations, elapsed, nodes, w.Report.Score, best);
    return;
  }
  int number = 1;
  WriteInfo(w, w.Report.Iterations, elapsed, nodes, w.Report.Score, best, number);
  for (int k = 0; k < w.MultiPv.Count; k++) {
    const TRootMove& r = w.RootMoves.Moves[w.MultiPv.Index[k]];
    if (r.Line.Count > 0 && best.Count > 0 && r.Line.Moves[1] != best.Moves[1])
      WriteInfo(w, w.Report.Iterations, elapsed, nodes, r.Score, r.Line, ++number);
  }
}

void WriteCurrentMove(Move m, int number) {
  WriteLine("info currmovenumber " + std::to_string(number) + " info currmove " + MoveToText(m));
}

void WriteNoLegalMove(const TBoard& board) {
  WriteLine(board.InCheck ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
}
