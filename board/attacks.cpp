// Attack questions asked of the position: attacked squares, checkers, and
// what a moved piece would attack.
#include "board/attacks.h"

#include "core/tables.h"

// Answers attack questions mostly backwards: it stands on the target square, takes each piece
// kind's attack pattern from there and intersects it with the places where such pieces stand.
// IsAttacked stops at the first hit, while Checkers and AttackersTo collect the attackers as a
// set. MoveAttacks works forwards from a move's destination instead. Sliders go through the
// occupancy lookups of the header, so every answer holds for the board as it stands at the call.
bool IsAttacked(int attacker, int sq, const TBoard& board) {
  const int sign = attacker == White ? 1 : -1;
  // Pawn attacks are not symmetric, so the other side's pattern is used: black's pawn attacks from
  // e4 are d3 and f3, just where a white pawn attacks e4.
  if (PawnAttacks[attacker ^ 1][sq] & board.PieceBB[sign * Pawn]) return true;
  if (KnightAttacks[sq] & board.PieceBB[sign * Knight]) return true;
  if (KingAttacks[sq] & SetMask[board.KingSq[attacker]]) return true;
  const Bitboard queens = board.PieceBB[sign * Queen];
  const Bitboard diagonal = board.PieceBB[sign * Bishop] | queens;
  // The empty-board line tests spare the lookups when no slider is aligned.
  if ((diagonal & BishopRays[sq]) && (diagonal & BishopAttacks(board, sq))) return true;
  const Bitboard straight = board.PieceBB[sign * Rook] | queens;
  return (straight & RookLines[sq]) && (straight & RookAttacks(board, sq));
}

Bitboard Checkers(int side, const TBoard& board) {
  const int t = board.KingSq[side];
  const int sign = side == White ? -1 : 1;  // sign of the other side's pieces
  const Bitboard queens = board.PieceBB[sign * Queen];
  // No king term is needed, since a king never gives check in a legal position. A double check
  // leaves two bits set.
  return (PawnAttacks[side][t] & board.PieceBB[sign * Pawn]) | (KnightAttacks[t] & board.PieceBB[sign * Knight]) |
         (BishopAttacks(board, t) & (board.PieceBB[sign * Bishop] | queens)) |
         (RookAttacks(board, t) & (board.PieceBB[sign * Rook] | queens));
}

bool MoveAttacks(Move m, int sq, const TBoard& board) {
  const int to = MoveTo(m);
  const int piece = board.Squares[MoveFrom(m)] * (board.SideToMove == White ? 1 : -1);
  Bitboard attacks = 0;
  switch (piece) {
    case Pawn: attacks = PawnAttacks[board.SideToMove][to]; break;
    case Knight: attacks = KnightAttacks[to]; break;
    case Bishop: attacks = BishopAttacks(board, to); break;
    case Rook: attacks = RookAttacks(board, to); break;
    case Queen: attacks = QueenAttacks(board, to); break;
    case King: {
      // Castling written as king takes rook puts the king on its castling
      // square, not on the rook's.
      const bool ontoRook = board.Squares[to] * (board.SideToMove == White ? 1 : -1) == Rook;
      // With a white king on e1 and its rook on h1, to is 7 and from is 4: wing 0, so the attacks
      // are taken from g1.
      attacks = KingAttacks[ontoRook ? CastleKingTo(board.SideToMove, to > MoveFrom(m) ? 0 : 1) : to];
      break;
    }
    // An empty origin or an enemy piece (negative after the sign change) ends here, and the answer
    // is false.
    default: break;
  }
  return (attacks & SetMask[sq]) != 0;
}

Bitboard AttackersTo(const TBoard& b, int s) {
  const Bitboard bishops = b.PieceBB[Bishop] | b.PieceBB[-Bishop] | b.PieceBB[Queen] | b.PieceBB[-Queen];
  const Bitboard rooks = b.PieceBB[Rook] | b.PieceBB[-Rook] | b.PieceBB[Queen] | b.PieceBB[-Queen];
  const Bitboard kings = SetMask[b.KingSq[White]] | SetMask[b.KingSq[Black]];
  return (PawnAttacks[White][s] & b.PieceBB[-Pawn]) | (PawnAttacks[Black][s] & b.PieceBB[Pawn]) |
         (KnightAttacks[s] & (b.PieceBB[Knight] | b.PieceBB[-Knight])) | (KingAttacks[s] & kings) |
         (BishopAttacks(b, s) & bishops) | (RookAttacks(b, s) & rooks);
}
