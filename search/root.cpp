// The root: the legal move list of a search and one iteration over it.
#include <string>
#include <algorithm>

#include "board/attacks.h"
#include "board/move.h"
#include "io/console.h"
#include "eval/evaluation.h"
#include "search/sort.h"
#include "search/search.h"
#include "search/selectivity.h"

void BuildRootList(TBoard& board, TMoveList& rootList) {
  rootList.Count = 0;
  rootList.Cursor = 0;
  rootList.Phase = 0;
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
      rootList.Count++;
      rootList.Moves[rootList.Count] = m;
      rootList.Scores[rootList.Count] = Evaluate(board, danger);
    }
    UnmakeMove(side, board, undo);
  }
}

void RestrictRootList(TMoveList& rootList, const TSearchLimits& limits) {
  if (limits.SearchMoveCount <= 0) return;
  int kept = 0;
  for (int i = 1; i <= rootList.Count; i++) {
    bool named = false;
    for (int j = 0; j < limits.SearchMoveCount && j < MaxMoves; j++) named = named || limits.SearchMoves[j] == rootList.Moves[i];
    if (!named) continue;
    kept++;
    rootList.Moves[kept] = rootList.Moves[i];
    rootList.Scores[kept] = rootList.Scores[i];
  }
  // Moves that are not legal here leave nothing to search: then every move is.
  if (kept > 0) rootList.Count = kept;
}

void MarkRootBest(TMoveList& rootList, Move m) {
  for (int i = 1; i <= rootList.Count; i++)
    if (rootList.Moves[i] == m) {
      rootList.Scores[i] = RootBestScore;
      return;
    }
}

namespace {

void CopyLine(TPvLine& to, const TPvLine& from) {
  int count = from.Count < 0 ? 0 : (from.Count > 128 ? 128 : from.Count);
  to.Count = count;
  for (int i = 1; i <= 128; i++) to.Moves[i] = from.Moves[i];
}

}  // namespace

int RootSearch(TWorker& w, int alpha, int beta, int depth, bool mainLine) {
  return RootSearch(w, alpha, beta, depth, w.RootList, w.Best, mainLine);
}

int RootSearch(TWorker& w, int alpha, int beta, int depth, TMoveList& rootList, TPvLine& best, bool mainLine) {
  TBoard& board = w.Board;
  // Only the main worker prints, and only it may read the allowances.
  const bool announces = w.IsMain() && !SearchControl.Silent;
  TPvLine saved;
  CopyLine(saved, best);
  best.Count = 0;
  if (rootList.Count > 1) SortMoves(rootList);

  const int side = board.SideToMove;
  const int pieces = NonPawnCount(board, side);
  TCheckInfo ci;
  FillCheckInfo(board, ci);
  TUndo undo;
  SaveState(board, undo);
  TPvLine child;
  int bestScore = -MateScore;

  for (int i = 1; i <= rootList.Count; i++) {
    const Move m = rootList.Moves[i];
    if (announces && depth > 20 && SearchControl.TimeBudget > 3000)
      WriteLine("info currmovenumber " + std::to_string(i) + " info currmove " + MoveToText(m));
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
        if (score > alpha && !SearchControl.Stop.load(std::memory_order_relaxed)) {
          // A new best move takes the larger allowance.
          if (mainLine && w.IsMain()) SearchControl.TimeBudget = SearchControl.TimeMax;
          SetPly(w, 2, true, 0, false, m, 0);
          score = -AlphaBeta(w, -beta, -alpha, r - 2, 2, child);
        }
      }
    }
    rootList.Scores[i] = i32(w.Nodes - nodesBefore);
    UnmakeMove(side, board, undo);
    if (SearchControl.Stop.load(std::memory_order_relaxed)) break;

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

namespace {

bool TakenByLine(const TRootLines& lines, int count, Move m) {
  for (int j = 0; j < count; j++)
    if (lines.Lines[j].Count > 0 && lines.Lines[j].Moves[1] == m) return true;
  return false;
}

}  // namespace

int SearchRootLines(TWorker& w, int depth, int count, TRootLines& done, TRootLines& work) {
  TMoveList& rootList = w.RootList;
  TPvLine& best = w.Best;
  work.Count = 0;
  TMoveList rest;
  int firstScore = -MateScore;
  for (int j = 0; j < count; j++) {
    // The root moves no earlier line of this iteration has taken, in the
    // order of the last iteration, this line's move of it first.
    rest.Count = rest.Cursor = rest.Phase = 0;
    for (int i = 1; i <= rootList.Count; i++) {
      if (j > 0 && TakenByLine(work, j, rootList.Moves[i])) continue;
      rest.Count++;
      rest.Moves[rest.Count] = rootList.Moves[i];
      rest.Scores[rest.Count] = rootList.Scores[i];
    }
    if (rest.Count == 0) break;
    if (j > 0 && j < done.Count && done.Lines[j].Count > 0) MarkRootBest(rest, done.Lines[j].Moves[1]);
    TPvLine* line = &best;
    if (j > 0) {
      line = work.Lines + j;
      line->Count = 0;
    }
    const int score = RootSearch(w, -MateScore, MateScore, depth, rest, *line, j == 0);
    // The node counts order the next iteration, as in a single-line search.
    for (int r = 1; r <= rest.Count; r++)
      for (int i = 1; i <= rootList.Count; i++)
        if (rootList.Moves[i] == rest.Moves[r]) rootList.Scores[i] = rest.Scores[r];
    if (j == 0) firstScore = score;
    if (SearchControl.Stop) return firstScore;
    if (j == 0) work.Lines[0] = best;
    work.Scores[j] = score;
    work.Count = j + 1;
  }
  // Best first; a later line that came out above an earlier one moves up.
  int order[MaxMultiPv];
  for (int j = 0; j < work.Count; j++) order[j] = j;
  std::stable_sort(order, order + work.Count, [&](int a, int b) { return work.Scores[a] > work.Scores[b]; });
  done.Count = work.Count;
  for (int j = 0; j < work.Count; j++) {
    done.Scores[j] = work.Scores[order[j]];
    done.Lines[j] = work.Lines[order[j]];
  }
  best = done.Lines[0];
  return done.Scores[0];
}
