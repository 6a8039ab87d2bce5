// The draw test and the two move tests every search node makes before a move.
#include "tree/node.h"

#include "board/attacks.h"
#include "core/tables.h"

bool IsDraw(const TBoard& board) {
  // At exactly 100 a side in check may still be mated, so search on.
  if (board.Rule50 > 100 || (board.Rule50 == 100 && !board.InCheck)) return true;
  // Only positions with the same side to move can repeat; a FEN may claim a
  // longer reversible run than the history holds, so stop at its first entry.
  const int reach = board.Rule50 < board.HistoryCount ? board.Rule50 : board.HistoryCount;
  for (int i = 4; i <= reach; i += 2)
    if (board.KeyHistory[board.HistoryCount - i] == board.Key) return true;
  return false;
}

i32 NonPawnCount(const TBoard& board, int side) {
  const int pawn = side == White ? Pawn : -Pawn;
  return PopCount(board.Occupied[side] & ~board.PieceBB[pawn]);
}

namespace {

// The move keeps the piece on the line through the king square: it slides
// towards or away from the king along the pin or the discovery line.
bool StaysOnLine(int king, int from, int to) {
  return (Between[king][from] & SetMask[to]) != 0 || (Between[king][to] & SetMask[from]) != 0;
}

bool IsEnPassant(const TBoard& board, Move m) { return IsCapture(m) && board.Squares[MoveTo(m)] == Empty; }

// A king move of two files, or a king move onto its own rook (the way
// castling is written in Chess960 set-ups).
bool IsCastling(const TBoard& board, Move m) {
  const int piece = board.Squares[MoveFrom(m)];
  const int shift = MoveTo(m) - MoveFrom(m);
  return (piece == King || piece == -King) &&
         (shift == 2 || shift == -2 || board.Squares[MoveTo(m)] * piece == King * Rook);
}

bool CheckAfterMaking(TBoard& board, Move m) {
  const int us = board.SideToMove;
  TUndo undo;
  SaveState(board, undo);
  MakeMove(us, m, board, undo);
  const bool check = IsAttacked(us, board.KingSq[us ^ 1], board);
  UnmakeMove(us, board, undo);
  return check;
}

}  // namespace

int LegalityMark(const TBoard& board, const TCheckInfo& ci, Move m) {
  if (board.InCheck) return 0;  // evasions are generated legal
  const int us = board.SideToMove;
  const int from = MoveFrom(m), to = MoveTo(m);
  const int piece = board.Squares[from];
  if (piece == King || piece == -King || IsEnPassant(board, m)) return 2;
  if ((ci.Blockers[us] & SetMask[from]) != 0) return StaysOnLine(board.KingSq[us], from, to) ? 0 : 1;
  return 0;
}

bool GivesCheck(TBoard& board, const TCheckInfo& ci, Move m) {
  const int us = board.SideToMove;
  const int from = MoveFrom(m), to = MoveTo(m);
  if ((ci.CheckSquares[board.Squares[from]] & SetMask[to]) != 0) return true;
  // Castling, en passant and promotions change more than one line at once:
  // the king may be the piece that shielded the rook's check, the captured
  // pawn may uncover a line, the new piece checks from its square. The
  // blocker sets cannot see that, so these are settled by playing the move.
  if (IsCastling(board, m) || IsEnPassant(board, m) || IsPromotion(m)) return CheckAfterMaking(board, m);
  if ((ci.Blockers[us ^ 1] & SetMask[from]) != 0) return !StaysOnLine(board.KingSq[us ^ 1], from, to);
  return false;
}
