// The root: the legal move list of a search and one iteration over it.
#include <string>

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

int RootSearch(TBoard& board, THistory& history, int alpha, int beta, int depth, TMoveList& rootList,
               TPvLine& best) {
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
    if (depth > 20 && SearchControl.TimeBudget > 3000 && !SearchSilent)
      WriteLine("info currmovenumber " + std::to_string(i) + " info currmove " + MoveToText(m));
    const bool givesCheck = GivesCheck(board, ci, m);
    const TExtension ext = ExtensionOf(board, m, givesCheck, true, pieces);
    MakeMove(side, m, board, undo);
    board.InCheck = givesCheck;
    const u64 nodesBefore = SearchControl.Nodes;
    const int r = depth + ext.Amount - 2;

    int score = 0;
    if (i == 1) {
      score = -AlphaBeta(board, history, -beta, -alpha, r, 2, child, true, 0, false, m, 0);
    } else {
      bool fullSearch = true;
      // Deep iterations try late root moves one ply shallower first; the
      // table only decides whether to reduce.
      if (depth > 20 && !ext.Dangerous && !givesCheck &&
          ReductionPv[ReductionRow(depth)][ReductionColumn(i)] > 0) {
        score = -AlphaBeta(board, history, -alpha - 1, -alpha, r - 2, 2, child, true, 0, true, m, 0);
        fullSearch = score > alpha;
      }
      if (fullSearch) {
        score = -AlphaBeta(board, history, -alpha - 1, -alpha, r, 2, child, true, 0, false, m, 0);
        if (score > alpha && !SearchControl.Stop) {
          // A new best move takes the larger allowance.
          SearchControl.TimeBudget = SearchControl.TimeMax;
          score = -AlphaBeta(board, history, -beta, -alpha, r - 2, 2, child, true, 0, false, m, 0);
        }
      }
    }
    rootList.Scores[i] = i32(SearchControl.Nodes - nodesBefore);
    UnmakeMove(side, board, undo);
    if (SearchControl.Stop) break;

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
