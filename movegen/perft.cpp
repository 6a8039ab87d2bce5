// Move-path enumeration over the generators.
#include "movegen/perft.h"

#include "board/attacks.h"
#include "core/tables.h"
#include "movegen/movegen.h"
#include "movegen/side.h"

namespace {

// Plays m and reports whether it left the mover's king safe; on success the
// move stays made, with InCheck set for the side now to move. A move known
// to be legal (knownLegal) is not tested.
bool MakeIfLegal(TBoard& board, Move m, TUndo& undo, bool knownLegal = false) {
  const int us = board.SideToMove;
  SaveState(board, undo);
  MakeMove(us, m, board, undo);
  if (!knownLegal && IsAttacked(us ^ 1, board.KingSq[us], board)) {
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

// Targets of a pinned piece that keep it on the line through its king.
i32 CountAlongPin(Bitboard targets, int king, int from) {
  i32 n = 0;
  for (; targets; targets &= targets - 1) n += Direction[king][from] == Direction[king][LowestBit(targets)];
  return n;
}

// Pawn moves onto targets, four for each that promotes.
i32 CountPawnTargets(Bitboard targets, Bitboard promotionRank) {
  return PopCount(targets & ~promotionRank) + 4 * PopCount(targets & promotionRank);
}

// Legal moves of a position not in check, counted from the target sets of
// its pieces: a piece that is not pinned may go to every target, a pinned
// one only along its pin, the king only to squares the enemy does not
// attack, and an en-passant capture (which removes two pieces from a line
// at once) is settled by playing it.
template <int Us>
u64 CountQuietPosition(TBoard& board) {
  using S = TSide<Us>;
  const int king = board.KingSq[Us];
  const Bitboard pinned = BlockersOf(board, Us) & board.Occupied[Us];
  const Bitboard notOwn = ~board.Occupied[Us];
  const Bitboard enemies = board.Occupied[Us ^ 1];
  const Bitboard empty = ~board.Occupied[2];
  u64 count = 0;

  for (Bitboard set = board.PieceBB[S::Sign * Knight] & ~pinned; set; set &= set - 1)
    count += PopCount(KnightAttacks[LowestBit(set)] & notOwn);
  const Bitboard queens = board.PieceBB[S::Sign * Queen];
  for (Bitboard set = board.PieceBB[S::Sign * Bishop] | queens; set; set &= set - 1) {
    const int s = LowestBit(set);
    const Bitboard targets = BishopAttacks(board, s) & notOwn;
    count += (pinned & SetMask[s]) ? CountAlongPin(targets, king, s) : PopCount(targets);
  }
  for (Bitboard set = board.PieceBB[S::Sign * Rook] | queens; set; set &= set - 1) {
    const int s = LowestBit(set);
    const Bitboard targets = RookAttacks(board, s) & notOwn;
    count += (pinned & SetMask[s]) ? CountAlongPin(targets, king, s) : PopCount(targets);
  }

  const Bitboard pawns = board.PieceBB[S::Sign * Pawn];
  const Bitboard free = pawns & ~pinned;
  const Bitboard single = S::Forward(free) & empty;
  count += CountPawnTargets(single, S::PromotionRank) + PopCount(S::Forward(single & S::ThirdRank) & empty);
  count += CountPawnTargets(S::CaptureTowardsA(free) & enemies, S::PromotionRank) +
           CountPawnTargets(S::CaptureTowardsH(free) & enemies, S::PromotionRank);
  for (Bitboard set = pawns & pinned; set; set &= set - 1) {
    const int s = LowestBit(set);
    const Bitboard one = S::Forward(SetMask[s]) & empty;
    const Bitboard pushes = one | (S::Forward(one & S::ThirdRank) & empty);
    const int promotes = (S::Forward(SetMask[s]) & S::PromotionRank) ? 4 : 1;
    count += promotes * (CountAlongPin(pushes, king, s) + CountAlongPin(PawnAttacks[Us][s] & enemies, king, s));
  }
  if (board.EpSquare >= 0) {
    for (Bitboard set = pawns & PawnAttacks[Us ^ 1][board.EpSquare]; set; set &= set - 1) {
      TUndo undo;
      if (MakeIfLegal(board, MakeMoveWord(LowestBit(set), board.EpSquare, CaptureFlag), undo)) {
        UnmakeMove(Us, board, undo);
        count++;
      }
    }
  }

  for (Bitboard targets = KingAttacks[king] & notOwn; targets; targets &= targets - 1)
    count += KingStepSafe(board, king, LowestBit(targets));
  if ((board.Castling & CastleRights[Us]) && board.Chess960) {
    for (int wing = 0; wing < 2; wing++) count += CastlingLegal(board, Us, wing);
  } else if (board.Castling & CastleRights[Us]) {
    for (int wing = 0; wing < 2; wing++) {
      if (!(board.Castling & CastleRightBit[Us][wing]) || (board.Occupied[2] & CastleEmpty[Us][wing]) ||
          IsAttacked(Us ^ 1, CastlePassSquare[Us][wing], board))
        continue;
      count += KingStepSafe(board, king, MoveTo(CastleMove[Us][wing]));
    }
  }
  return count;
}

// Legal moves of the position counted without playing them.
u64 CountLegalMoves(TBoard& board) {
  if (board.InCheck) {
    TMoveList list;
    GenerateMoves(board, list);
    return u64(list.Count);  // evasions are exactly the legal moves
  }
  return board.SideToMove == White ? CountQuietPosition<White>(board) : CountQuietPosition<Black>(board);
}

}  // namespace

u64 Perft(TBoard& board, int depth, bool bulkLeaves) {
  if (depth <= 0) return 1;
  if (bulkLeaves && depth == 1) return CountLegalMoves(board);
  TMoveList list;
  GenerateMoves(board, list);
  const int us = board.SideToMove;
  // Evasions are generated legal, and out of check only a move of the king,
  // of a pinned piece or en passant can leave the king attacked, so only
  // those are tested; without bulkLeaves every move is, as said above.
  const bool inCheck = board.InCheck;
  const Bitboard pinned = inCheck || !bulkLeaves ? 0 : BlockersOf(board, us) & board.Occupied[us];
  u64 nodes = 0;
  for (int i = 1; i <= list.Count; i++) {
    TUndo undo;
    const Move m = list.Moves[i];
    const int from = MoveFrom(m), piece = board.Squares[from];
    const bool enPassant = (piece == Pawn || piece == -Pawn) && IsCapture(m) && board.Squares[MoveTo(m)] == Empty;
    const bool knownLegal = bulkLeaves && (inCheck || (!(pinned & SetMask[from]) && piece != King &&
                                                       piece != -King && !enPassant));
    if (!MakeIfLegal(board, m, undo, knownLegal)) continue;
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
