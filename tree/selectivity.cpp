// Extensions, the late-move reduction tables and the threat tests.
#include "tree/selectivity.h"

#include <cmath>

#include "board/attacks.h"
#include "tree/sort.h"
#include "core/tables.h"

i32 ReductionPv[ReductionRows + 1][ReductionColumns + 1];
i32 ReductionNonPv[ReductionRows + 1][ReductionColumns + 1];

namespace {

// Twice x rounded down, once x reaches a whole ply: the smallest reduction
// is one ply, never half of one.
i32 ReductionEntry(double x) { return x >= 1.0 ? i32(std::floor(2.0 * x)) : 0; }

}  // namespace

void InitReductionTables() {
  for (int r = 0; r <= ReductionRows; r++)
    for (int c = 0; c <= ReductionColumns; c++) {
      if (r == 0 || c == 0) {
        ReductionPv[r][c] = ReductionNonPv[r][c] = 0;
        continue;
      }
      const double lr = std::log(double(r)), lc = std::log(double(c));
      ReductionPv[r][c] = ReductionEntry(lr * lc / 3.0);
      ReductionNonPv[r][c] = ReductionEntry(0.33 + lr * lc / 2.25);
    }
}

TExtension ExtensionOf(const TBoard& board, Move m, bool givesCheck, bool pvNode, int pieces) {
  const int pv = pvNode ? 1 : 0;
  const int to = MoveTo(m);
  const int piece = board.Squares[MoveFrom(m)];
  int ext = 0;
  bool dangerous = givesCheck;
  // A null-window check that loses material is still searched in full
  // (it is dangerous) but earns no extra depth.
  if (givesCheck && (pvNode || !ExchangeLoses(board, m))) ext += CheckExtension[pv];
  if (piece == Pawn || piece == -Pawn) {
    const int side = piece > 0 ? White : Black;
    const int promotionRank = side == White ? 7 : 2;
    if (RankOf[to] == promotionRank) {
      ext += SeventhRankExtension[pv];
      dangerous = true;
    }
    if ((PassedMask[side][to] & board.PieceBB[side == White ? -Pawn : Pawn]) == 0) {
      ext += PassedPushExtension[pv];
      dangerous = true;
    }
  }
  // Winning a piece when the own side has nothing but king and pawns
  // usually turns the game into a pawn ending worth reading deeper.
  const int victim = board.Squares[to];
  if (IsCapture(m) && victim != Empty && victim != Pawn && victim != -Pawn && pieces == 1) {
    ext += PieceCaptureExtension[pv];
    dangerous = true;
  }
  return {ext < 2 ? ext : 2, dangerous};
}

bool RazoringApplies(const TBoard& board, bool pvNode, int depth, int beta, Move tableMove, int adjusted) {
  return !pvNode && depth >= 0 && depth < 8 && !board.InCheck && !IsMateBound(beta) && tableMove == 0 &&
         adjusted + RazorMargin[depth] < beta && !PawnAboutToPromote(board);
}

int LateMoveReduction(bool pvNode, int depth, int moveCount, int newDepth) {
  const int row = ReductionRow(depth), column = ReductionColumn(moveCount);
  int r = pvNode ? ReductionPv[row][column] : ReductionNonPv[row][column];
  if (r <= 0) return 0;
  if (newDepth - r < 2) r = newDepth - 2;
  return r;
}

bool PawnAboutToPromote(const TBoard& board) {
  return ((board.PieceBB[Pawn] & RankBB[6]) | (board.PieceBB[-Pawn] & RankBB[1])) != 0;
}

bool IgnoresThreat(const TBoard& board, Move m, Move t) {
  if (t == 0) return true;
  const int threatFrom = MoveFrom(t), threatTo = MoveTo(t);
  // The threatened piece steps away.
  if (MoveFrom(m) == threatTo) return false;
  // The threatened square gets covered, where covering matters: the
  // attacker is worth no less than its victim.
  if (IsCapture(t) && SortValue[board.Squares[threatFrom]] >= SortValue[board.Squares[threatTo]] &&
      MoveAttacks(m, threatTo, board))
    return false;
  // A piece steps safely into the threat's path.
  if ((Between[threatFrom][threatTo] & SetMask[MoveTo(m)]) != 0 && !ExchangeLoses(board, m)) return false;
  return true;
}

bool ConnectedThreat(const TBoard&, Move p, Move t) {
  // After a null move there is no move that led to the node; square a1 of
  // an empty move word must not pass for a real square.
  if (t == 0 || p == 0) return false;
  const int threatFrom = MoveFrom(t), threatTo = MoveTo(t);
  if (MoveTo(p) == threatFrom) return true;
  if (MoveFrom(p) == threatTo) return true;
  return (Between[threatFrom][threatTo] & SetMask[MoveFrom(p)]) != 0;
}
