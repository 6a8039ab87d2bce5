// Move-path enumeration over the generators.
#include "movegen/perft.h"

#include "board/attacks.h"
#include "core/tables.h"
#include "movegen/movegen.h"
#include "movegen/side.h"

namespace {

// Plays m and reports whether it left the mover's king safe; on success the
// move stays made, with InCheck set for the side now to move. A caller that
// knows the answers passes them: knownLegal spares the test of the mover's
// king, check (1 or 0, -1 when not known) the test of the other king.
bool MakeIfLegal(TBoard& board, Move m, TUndo& undo, bool knownLegal = false, int check = -1) {
  const int us = board.SideToMove;
  SaveState(board, undo);
  MakeMove(us, m, board, undo);
  if (!knownLegal && IsAttacked(us ^ 1, board.KingSq[us], board)) {
    UnmakeMove(us, board, undo);
    return false;
  }
  board.InCheck = check >= 0 ? check != 0 : IsAttacked(us, board.KingSq[us ^ 1], board);
  return true;
}

// Whether m, not yet played, checks the enemy king: the piece lands on one of
// its checking squares, or it leaves the line between that king and a slider
// of its own. -1 for castling, en passant and promotions, which change more
// than one line at once: those are played and the king looked at.
int ChecksAfter(const TBoard& board, const TCheckInfo& ci, Move m, int piece, bool enPassant) {
  const int from = MoveFrom(m), to = MoveTo(m);
  const int them = board.SideToMove ^ 1;
  const bool king = piece == King || piece == -King;
  if (enPassant || IsPromotion(m) || (king && (to - from == 2 || from - to == 2 || board.Squares[to] * piece > 0)))
    return -1;
  if (ci.CheckSquares[piece] & SetMask[to]) return 1;
  const int enemyKing = board.KingSq[them];
  return (ci.Blockers[them] & SetMask[from]) && Direction[enemyKing][from] != Direction[enemyKing][to];
}

// King steps onto targets that the enemy does not attack.
i32 CountKingSteps(TBoard& board, int king, Bitboard targets) {
  const int them = board.SideToMove ^ 1;
  i32 n = 0;
  // The king's square taken off the board: a slider's attack through it
  // then covers the squares behind, where the king cannot step.
  ToggleOccupied(board, king);
  for (; targets; targets &= targets - 1) n += !IsAttacked(them, LowestBit(targets), board);
  ToggleOccupied(board, king);
  return n;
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

  count += CountKingSteps(board, king, KingAttacks[king] & notOwn);
  if ((board.Castling & CastleRights[Us]) && board.Chess960) {
    for (int wing = 0; wing < 2; wing++) count += CastlingLegal(board, Us, wing);
  } else if (board.Castling & CastleRights[Us]) {
    for (int wing = 0; wing < 2; wing++) {
      if (!(board.Castling & CastleRightBit[Us][wing]) || (board.Occupied[2] & CastleEmpty[Us][wing]) ||
          IsAttacked(Us ^ 1, CastlePassSquare[Us][wing], board))
        continue;
      count += CountKingSteps(board, king, SetMask[MoveTo(CastleMove[Us][wing])]);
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
  // those are tested; whether a move checks is read from the check record.
  // Without bulkLeaves every move is played and both kings looked at.
  const bool inCheck = board.InCheck;
  TCheckInfo ci;
  if (bulkLeaves) FillCheckInfo(board, ci);
  const Bitboard pinned = bulkLeaves ? ci.Blockers[us] & board.Occupied[us] : 0;
  u64 nodes = 0;
  for (int i = 1; i <= list.Count; i++) {
    TUndo undo;
    const Move m = list.Moves[i];
    bool made;
    if (bulkLeaves) {
      const int from = MoveFrom(m), piece = board.Squares[from];
      const bool enPassant = (piece == Pawn || piece == -Pawn) && IsCapture(m) && board.Squares[MoveTo(m)] == Empty;
      const bool knownLegal =
          inCheck || (!(pinned & SetMask[from]) && piece != King && piece != -King && !enPassant);
      made = MakeIfLegal(board, m, undo, knownLegal, ChecksAfter(board, ci, m, piece, enPassant));
    } else {
      made = MakeIfLegal(board, m, undo);
    }
    if (!made) continue;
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
