// The "info" lines of a search.
#include "search/info.h"

#include "board/attacks.h"
#include "board/move.h"
#include "io/console.h"
#include "movegen/legalmoves.h"
#include "search/threads.h"
#include "store/tt.h"

u64 NodesPerSecond(u64 nodes, u32 elapsed) { return elapsed == 0 ? 0 : (nodes / elapsed) * 1000; }

std::string ScoreText(int score) {
  if (score < -MateThreshold) return " score mate -" + std::to_string((score + MateScore) / 2);
  if (score > MateThreshold) return " score mate " + std::to_string((MateScore - score) / 2);
  return " score cp " + std::to_string(score);
}

std::string InfoLine(const TInfoFields& f, const TPvLine& line) {
  std::string text = "info depth " + std::to_string(f.Depth) + " seldepth " + std::to_string(f.SelDepth);
  if (f.MultiPv > 0) text += " multipv " + std::to_string(f.MultiPv);
  text += ScoreText(f.Score);
  if (f.ShowWdl)
    text += " wdl " + std::to_string(f.Wdl.Win) + " " + std::to_string(f.Wdl.Draw) + " " + std::to_string(f.Wdl.Loss);
  text += " nodes " + std::to_string(f.Nodes) + " nps " + std::to_string(NodesPerSecond(f.Nodes, f.Time)) +
          " hashfull " + std::to_string(f.Hashfull);
  if (f.TbHits > 0) text += " tbhits " + std::to_string(f.TbHits);
  text += " time " + std::to_string(f.Time) + " pv";
  const int count = line.Count > 128 ? 128 : line.Count;
  for (int i = 1; i <= count; i++) {
    text += ' ';
    text += MoveToText(line.Moves[i]);
  }
  return text;
}

namespace {

// Whether the game ends in the position a line has reached: a draw by the
// fifty-move rule (a mate on the hundredth half-move still counts as the
// mate, which the next move's absence shows), or the third occurrence of
// the position. Only positions with the same side to move can repeat, and
// none before the last capture or pawn move.
bool LineEndsHere(const TBoard& board) {
  if (board.Rule50 >= 100) return true;
  const int reach = board.Rule50 < board.HistoryCount ? board.Rule50 : board.HistoryCount;
  int seen = 0;
  for (int i = 4; i <= reach; i += 2)
    if (board.KeyHistory[board.HistoryCount - i] == board.Key && ++seen == 2) return true;
  return false;
}

u64 TbHitsOfAllWorkers() {
  u64 hits = 0;
  for (int i = 0; i < SearchThreads.Count(); i++) hits += SearchThreads.Worker(i).TbHits.load(std::memory_order_relaxed);
  return hits;
}

}  // namespace

TPvLine FullLine(TBoard& board, const TPvLine& line, int maxLength) {
  TPvLine out;
  out.Count = 0;
  if (maxLength > 128) maxLength = 128;
  const int fromTree = line.Count < 0 ? 0 : (line.Count > maxLength ? maxLength : line.Count);
  TUndo undo[128];
  int made = 0;
  // A tree's move may come from the table too, where a key collision (or
  // another thread) could have put a move of another position: every move
  // is checked where it is played.
  for (int i = 1; i <= maxLength; i++) {
    const Move m = i <= fromTree ? line.Moves[i] : TTPeekMove(board);
    if (m == 0 || board.HistoryCount >= KeyHistorySize - 2 || !IsLegalMove(board, m)) break;
    out.Moves[i] = m;
    out.Count = i;
    SaveState(board, undo[made]);
    PlayMove(board, m, undo[made]);
    made++;
    if (LineEndsHere(board)) break;
  }
  while (made > 0) {
    made--;
    UnmakeMove(board.SideToMove ^ 1, board, undo[made]);
  }
  return out;
}

void WriteInfo(TWorker& w, int iteration, u32 elapsed, u64 nodes, int score, TPvLine& line, int multiPv) {
  // A root the tables rank reports their result, unless the search found a mate.
  if (w.RootInTb && score <= MateThreshold && score >= -MateThreshold) score = w.RootTbScore;
  TInfoFields f;
  f.Depth = iteration;
  // Counted as the depth is: iteration N searches every line to ply N, the
  // root being ply 1, before the quiescence search takes over.
  f.SelDepth = w.SelDepth;
  f.MultiPv = multiPv;
  f.Score = score;
  f.ShowWdl = w.Plan->ShowWdl;
  if (f.ShowWdl) f.Wdl = ScoreToWdl(score, WdlMaterial(w.Board));
  f.Nodes = nodes;
  f.Hashfull = TTHashfull();
  f.TbHits = TbHitsOfAllWorkers();
  f.Time = elapsed;
  line = FullLine(w.Board, line);
  WriteLine(InfoLine(f, line));
}

void WriteStoppedLines(TWorker& w, u32 elapsed, u64 nodes, bool multiLine) {
  TPvLine& best = w.Best;
  if (!multiLine) {
    WriteInfo(w, w.Report.Iterations, elapsed, nodes, w.Report.Score, best);
    return;
  }
  int number = 1;
  WriteInfo(w, w.Report.Iterations, elapsed, nodes, w.Report.Score, best, number);
  for (int k = 0; k < w.MultiPv.Count; k++) {
    TRootMove& r = w.RootMoves.Moves[w.MultiPv.Index[k]];
    if (r.Line.Count > 0 && best.Count > 0 && r.Line.Moves[1] != best.Moves[1])
      WriteInfo(w, w.Report.Iterations, elapsed, nodes, r.Score, r.Line, ++number);
  }
}

void WriteCurrentMove(Move m, int number) {
  WriteLine("info currmove " + MoveToText(m) + " currmovenumber " + std::to_string(number));
}

void WriteNoLegalMove(const TBoard& board) {
  WriteLine(board.InCheck ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
}
