// The quiescence search: stand pat, then captures, promotions and (at the
// first level) quiet checks, or every evasion when in check.
#include "board/attacks.h"
#include "eval/evaluation.h"
#include "tree/sort.h"
#include "core/tables.h"
#include "tree/tree.h"
#include "store/tt.h"

const SignedArray<i32, -6, 6> QsPieceValue = {{32000, 1150, 610, 360, 355, 120, 0, 120, 355, 360, 610, 1150, 32000}};

bool IsPassedPawnPush(const TBoard& board, Move m) {
  const int side = board.SideToMove;
  const int pawn = side == White ? Pawn : -Pawn;
  if (board.Squares[MoveFrom(m)] != pawn) return false;
  return (PassedMask[side][MoveTo(m)] & board.PieceBB[-pawn]) == 0;
}

int Quiesce(TWorker& w, int alpha, int beta, int qdepth, int ply, TPvLine& variation) {
  CountNode(w);
  NoteDepth(w, ply);
  variation.Count = 0;
  variation.Moves[1] = 0;
  const int entryAlpha = alpha;
  TBoard& board = w.Board;
  if (IsDraw(board) || ply >= MaxPly || w.Stopped()) return 0;

  const bool inCheck = board.InCheck;
  // Depth 0 searches checks too; deeper levels only captures, unless in check.
  const int td = (inCheck || qdepth >= 0) ? 0 : -2;
  const bool pvNode = beta - alpha > 1;
  const int side = board.SideToMove;
  const int pieces = NonPawnCount(board, side);

  if (!inCheck) PrefetchEvalCaches(board);
  TTData entry;
  const bool hit = TTProbe(board, false, entry);
  if (hit) {
    const int score = ScoreFromTT(entry.Score, ply);
    if (TableAnswers(entry.Bound, entry.Depth, score, pvNode, td, alpha, beta)) {
      SingleMoveLine(variation, entry.MoveWord);
      return score;
    }
  }
  const Move ttMove = hit ? entry.MoveWord : 0;

  int evaluation = -MateScore;
  i32 danger = 0;
  int standPat = -MateScore;
  if (!inCheck) {
    if (hit && entry.Eval != -MateScore) {
      evaluation = entry.Eval;
      danger = entry.Danger;
    } else {
      evaluation = Evaluate(board, danger);
    }
    standPat = evaluation;
  }

  int best = standPat;
  if (standPat >= beta) {
    if (!hit) TTStore(board, ScoreToTT(standPat, ply), -64, BoundLower, 0, TTCurrentAge(), false, evaluation, danger);
    if (ttMove != 0) SingleMoveLine(variation, ttMove);
    return standPat;
  }
  if (pvNode && standPat > alpha) alpha = standPat;

  TCheckInfo ci;
  FillCheckInfo(board, ci);
  TMoveList list;
  PrepareQuiescenceMoves(board, list, ci, td);
  if (inCheck && list.Count == 0) return ply - MateScore;

  const int futilityBase = standPat + danger + 80;
  const bool castlingLeft = (board.Castling & CastleRights[side]) != 0;
  TUndo undo;
  SaveState(board, undo);
  TPvLine child;

  PrefetchChildren(board, list, 1, list.QuietFrom - 1);
  for (Move m; alpha < beta && (m = NextMove(list)) != 0;) {
    if (list.Cursor == list.QuietFrom) PrefetchChildren(board, list, list.QuietFrom, list.Count);
    if constexpr (!ChildBucketsAhead) PrefetchChild(board, m);
    const int legality = LegalityMark(board, ci, m);
    if (legality == 1) continue;
    const bool givesCheck = GivesCheck(board, ci, m);

    // Known to win material: the exchange test below then passes at once.
    bool exchangeWins = false;

    // Delta pruning: a capture that cannot lift the score to beta even with
    // a margin. Off when few pieces are left, where one capture can decide.
    if (pieces > 2 && !pvNode && !inCheck && !givesCheck && !IsPromotion(m) && m != ttMove &&
        !IsPassedPawnPush(board, m)) {
      const int to = MoveTo(m);
      const bool enPassant = IsCapture(m) && board.Squares[to] == Empty;
      const int v = futilityBase + QsPieceValue[board.Squares[to]] + (enPassant ? 120 : 0);
      if (v < beta) {
        if (v > best) best = v;
        continue;
      }
      if (futilityBase + 50 < beta && qdepth < 0) {
        if (!ExchangeAtLeast(board, m, 1)) continue;
        exchangeWins = true;
      }
    }

    // In check, a quiet evasion that loses material may be dropped once a
    // non-mate score is known, unless castling rights keep the king's
    // moves special.
    const bool evasionPrunable =
        !pvNode && inCheck && m != ttMove && best > -MateThreshold && !IsCapture(m) && !castlingLeft;
    if (!pvNode && (!inCheck || evasionPrunable) && !IsPromotion(m) && m != ttMove &&
        !exchangeWins && ExchangeLoses(board, m))
      continue;

    MakeMove(side, m, board, undo);
    board.InCheck = givesCheck;
    if (legality == 2 && IsAttacked(side ^ 1, board.KingSq[side], board)) {
      UnmakeMove(side, board, undo);
      continue;
    }
    const int v = -Quiesce(w, -beta, -alpha, qdepth - 2, ply + 1, child);
    UnmakeMove(side, board, undo);

    if (v > best) {
      best = v;
      if (v > alpha) {
        alpha = v;
        if (v < beta) ExtendLine(variation, m, child);
      }
    }
  }

  if (best == -MateScore) best = entryAlpha;
  const int bound = best <= entryAlpha ? BoundUpper : (best >= beta ? BoundLower : BoundExact);
  if (!w.Stopped()) {
    const Move first = variation.Count > 0 ? variation.Moves[1] : 0;
    TTStore(board, ScoreToTT(best, ply), td, bound, first, TTCurrentAge(), false, evaluation, danger);
  }
  return best;
}
