// The root: the legal moves of a search, one iteration over them, and the
// iterations of a multi-line search.
#include <string>
#include <algorithm>

#include "board/attacks.h"
#include "board/move.h"
#include "io/console.h"
#include "eval/evaluation.h"
#include "search/info.h"
#include "search/search.h"
#include "tree/selectivity.h"

void BuildRootMoves(TBoard& board, TRootMoves& rootList) {
  rootList.Count = 0;
  TCheckInfo ci;
  FillCheckInfo(board, ci);
  TUndo undo;
  SaveState(board, undo);
  TMoveList generated;
  GenerateMoves(board, generated, ci);

  const int side = board.SideToMove;
  for (int i = 1; i <= generated.Count; i++) {
    const Move m = generated.Moves[i];
    const int legality = LegalityMark(board, ci, m);
    if (legality == 1) continue;
    const bool givesCheck = GivesCheck(board, ci, m);
    MakeMove(side, m, board, undo);
    board.InCheck = givesCheck;
    if (legality != 2 || !IsAttacked(side ^ 1, board.KingSq[side], board)) {
      // The first iteration orders the moves by this score, taken for the
      // opponent as the evaluation returns it.
      i32 danger = 0;
      TRootMove& r = rootList.Moves[++rootList.Count];
      r = TRootMove();
      r.MoveWord = m;
      r.Order = Evaluate(board, danger);
    }
    UnmakeMove(side, board, undo);
  }
}

void RestrictRootMoves(TRootMoves& moves, const TSearchLimits& limits) {
  if (limits.SearchMoveCount <= 0) return;
  const auto named = [&](Move m) {
    for (int j = 0; j < limits.SearchMoveCount && j < MaxMoves; j++)
      if (limits.SearchMoves[j] == m) return true;
    return false;
  };
  // Moves that are not legal here leave nothing to search: then every move is.
  moves.KeepOnlyIfAny(named);
}

namespace {

void CopyLine(TPvLine& to, const TPvLine& from) {
  int count = from.Count < 0 ? 0 : (from.Count > 128 ? 128 : from.Count);
  to.Count = count;
  for (int i = 1; i <= 128; i++) to.Moves[i] = from.Moves[i];
}

}  // namespace

int RootSearch(TWorker& w, int alpha, int beta, int depth, TRootMoves& rootList, TPvLine& best, bool mainLine) {
  TBoard& board = w.Board;
  // Only the main worker prints, and only it may read the allowances.
  const bool announces = w.IsMain() && !w.Plan->Silent;
  const u32 startTime = w.Plan->StartTime;
  TPvLine saved;
  CopyLine(saved, best);
  best.Count = 0;
  if (rootList.Count > 1) SortRootMoves(rootList);

  const int side = board.SideToMove;
  const int pieces = NonPawnCount(board, side);
  TCheckInfo ci;
  FillCheckInfo(board, ci);
  TUndo undo;
  SaveState(board, undo);
  TPvLine child;
  int bestScore = -MateScore;

  for (int i = 1; i <= rootList.Count; i++) {
    const Move m = rootList.Moves[i].MoveWord;
    // A GUI shows the move being searched only in a search long enough to
    // need it: from its third second on.
    if (announces && TickCount() - startTime >= CurrentMoveAfter) WriteCurrentMove(m, i);
    const bool givesCheck = GivesCheck(board, ci, m);
    const TExtension ext = ExtensionOf(board, m, givesCheck, true, pieces);
    MakeMove(side, m, board, undo);
    board.InCheck = givesCheck;
    const u64 nodesBefore = w.Nodes;
    const int r = depth + ext.Amount - 2;

    int score = 0;
    if (i == 1) {
      SetPly(w, 2, true, 0, false, m, 0);
      score = -AlphaBeta(w, -beta, -alpha, r, 2, child);
    } else {
      bool fullSearch = true;
      // Deep iterations try late root moves one ply shallower first; the
      // table only decides whether to reduce.
      if (depth > 20 && !ext.Dangerous && !givesCheck &&
          ReductionPv[ReductionRow(depth)][ReductionColumn(i)] > 0) {
        SetPly(w, 2, true, 0, true, m, 0);
        score = -AlphaBeta(w, -alpha - 1, -alpha, r - 2, 2, child);
        fullSearch = score > alpha;
      }
      if (fullSearch) {
        SetPly(w, 2, true, 0, false, m, 0);
        score = -AlphaBeta(w, -alpha - 1, -alpha, r, 2, child);
        if (score > alpha && !w.Stopped()) {
          // A new best move takes the larger allowance.
          if (mainLine && w.IsMain()) {
            w.Clock.Budget = w.Clock.Max;
            PublishDeadline(w);
          }
          SetPly(w, 2, true, 0, false, m, 0);
          score = -AlphaBeta(w, -beta, -alpha, r - 2, 2, child);
        }
      }
    }
    rootList.Moves[i].Effort = w.Nodes - nodesBefore;
    rootList.Moves[i].Order = i32(w.Nodes - nodesBefore);
    UnmakeMove(side, board, undo);
    if (w.Stopped()) break;

    if (score > bestScore) {
      bestScore = score;
      if (score > alpha) {
        ExtendLine(best, m, child);
        CopyLine(saved, best);
        alpha = score;
        if (score >= beta) return score;
      }
    }
  }
  CopyLine(best, saved);
  return bestScore;
}

int SearchRootLines(TWorker& w, int depth, int count) {
  TRootMoves& rootList = w.RootMoves;
  TPvLine& best = w.Best;
  if (w.LineWork == nullptr) w.LineWork = std::make_unique<TLineWork>();
  TLineWork& work = *w.LineWork;
  TMultiPv& done = w.MultiPv;
  TRootMoves& rest = work.Rest;
  work.Count = 0;
  const auto takenByLine = [&](int j, int index) {
    for (int k = 0; k < j; k++)
      if (work.Index[k] == index) return true;
    return false;
  };
  int firstScore = -MateScore;
  for (int j = 0; j < count; j++) {
    // The root moves no earlier line of this iteration has taken, in the
    // order of the last iteration, this line's move of it first.
    rest.Count = 0;
    for (int i = 1; i <= rootList.Count; i++)
      if (j == 0 || !takenByLine(j, i)) {
        TRootMove& r = rest.Moves[++rest.Count];
        r.MoveWord = rootList.Moves[i].MoveWord;
        r.Order = rootList.Moves[i].Order;
        r.Effort = rootList.Moves[i].Effort;
      }
    if (rest.Count == 0) break;
    if (j > 0 && j < done.Count) MarkRootBest(rest, rootList.Moves[done.Index[j]].MoveWord);
    TPvLine* line = &best;
    if (j > 0) {
      line = work.Lines + j;
      line->Count = 0;
    }
    const int score = RootSearch(w, -MateScore, MateScore, depth, rest, *line, j == 0);
    // The node counts order the next iteration, as in a single-line search.
    for (int r = 1; r <= rest.Count; r++) {
      TRootMove& m = rootList.Moves[rootList.Find(rest.Moves[r].MoveWord)];
      m.Order = rest.Moves[r].Order;
      m.Effort = rest.Moves[r].Effort;
    }
    if (j == 0) firstScore = score;
    if (w.Stopped()) return firstScore;
    if (j == 0) work.Lines[0] = best;
    work.Index[j] = work.Lines[j].Count > 0 ? rootList.Find(work.Lines[j].Moves[1]) : 0;
    work.Scores[j] = score;
    work.Count = j + 1;
  }
  // Best first; a later line that came out above an earlier one moves up.
  int order[MaxMultiPv];
  for (int j = 0; j < work.Count; j++) order[j] = j;
  std::stable_sort(order, order + work.Count, [&](int a, int b) { return work.Scores[a] > work.Scores[b]; });
  done.Count = 0;
  for (int k = 0; k < work.Count; k++) {
    const int j = order[k];
    if (work.Index[j] == 0) continue;
    TRootMove& r = rootList.Moves[work.Index[j]];
    r.PreviousScore = r.Score;
    r.Score = work.Scores[j];
    r.Line = work.Lines[j];
    done.Index[done.Count++] = work.Index[j];
  }
  if (done.Count == 0) return firstScore;
  const TRootMove& first = rootList.Moves[done.Index[0]];
  best = first.Line;
  return first.Score;
}
