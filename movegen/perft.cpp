// Move-path enumeration over the generators.
#include "movegen/perft.h"

#include "board/attacks.h"
#include "movegen/movegen.h"
#include "core/tables.h"

namespace {

// Plays m and reports whether it left the mover's king safe; on success the
// move stays made, with InCheck set for the side now to move.
bool MakeIfLegal(TBoard& board, Move m, TUndo& undo) {
  const int us = board.SideToMove;
  SaveState(board, undo);
  MakeMove(us, m, board, undo);
  if (IsAttacked(us ^ 1, board.KingSq[us], board)) {
    UnmakeMove(us, board, undo);
    return false;
  }
  board.InCheck = IsAttacked(us, board.KingSq[us ^ 1], board);
  return true;
}

bool KingStepSafe(TBoard& board, int king, int to) {
  const int them = board.SideToMove ^ 1;
  board.Occupied[2] ^= SetMask[king];
  board.Occupied[3] ^= SetMask90[king];
  board.Occupied[4] ^= SetMaskA8H1[king];
  board.Occupied[5] ^= SetMaskA1H8[king];
  const bool safe = !IsAttacked(them, to, board);
  board.Occupied[2] ^= SetMask[king];
  board.Occupied[3] ^= SetMask90[king];
  board.Occupied[4] ^= SetMaskA8H1[king];
  board.Occupied[5] ^= SetMaskA1H8[king];
  return safe;
}

// Legal moves of the position counted without playing them.
u64 CountLegalMoves(TBoard& board) {
  TMoveList list;
  GenerateMoves(board, list);
  if (board.InCheck) return u64(list.Count);  // evasions are exactly the legal moves
  TCheckInfo ci;
  FillCheckInfo(board, ci);
  const int us = board.SideToMove;
  const int king = board.KingSq[us];
  const Bitboard pinned = ci.Blockers[us] & board.Occupied[us];
  u64 count = 0;
  for (int i = 1; i <= list.Count; i++) {
    const Move m = list.Moves[i];
    const int from = MoveFrom(m), to = MoveTo(m);
    if (from == king) {
      count += KingStepSafe(board, king, to);
    } else if (to == board.EpSquare && (board.Squares[from] == Pawn || board.Squares[from] == -Pawn)) {
      TUndo undo;
      if (MakeIfLegal(board, m, undo)) {
        UnmakeMove(us, board, undo);
        count++;
      }
    } else {
      count += !(pinned & SetMask[from]) || Direction[king][from] == Direction[king][to];
    }
  }
  return count;
}

}  // namespace

u64 Perft(TBoard& board, int depth, bool bulkLeaves) {
  if (depth <= 0) return 1;
  if (bulkLeaves && depth == 1) return CountLegalMoves(board);
  TMoveList list;
  GenerateMoves(board, list);
  const int us = board.SideToMove;
  u64 nodes = 0;
  for (int i = 1; i <= list.Count; i++) {
    TUndo undo;
    if (!MakeIfLegal(board, list.Moves[i], undo)) continue;
    nodes += Perft(board, depth - 1, bulkLeaves);
    UnmakeMove(us, board, undo);
  }
  return nodes;
}

u64 PerftDivide(TBoard& board, int depth, TPerftDivide& divide) {
  divide.Count = 0;
  if (depth <= 0) return 1;
  TMoveList list;
  GenerateMoves(board, list);
  const int us = board.SideToMove;
  u64 total = 0;
  for (int i = 1; i <= list.Count; i++) {
    TUndo undo;
    if (!MakeIfLegal(board, list.Moves[i], undo)) continue;
    const u64 nodes = Perft(board, depth - 1);
    UnmakeMove(us, board, undo);
    divide.Count++;
    divide.Moves[divide.Count] = list.Moves[i];
    divide.Nodes[divide.Count] = nodes;
    total += nodes;
  }
  return total;
}
