// Attack questions asked of the position, and the slider lookups that read
// its rotated occupancies.
#pragma once

#include "board/board.h"
#include "core/tables.h"

bool IsAttacked(int attacker, int sq, const TBoard& board);

// Plays a legal move of the side to move and records whether it leaves
// the other side in check, as every set-up of a position after a move must.
inline void PlayMove(TBoard& board, Move m, TUndo& undo) {
  const int us = board.SideToMove;
  MakeMove(us, m, board, undo);
  board.InCheck = IsAttacked(us, board.KingSq[us ^ 1], board);
}
Bitboard Checkers(int side, const TBoard& board);
bool MoveAttacks(Move m, int sq, const TBoard& board);

// Ranks and files are full lines of eight squares, so their shift and index
// mask follow from the square alone (RankShift[s] = 8 x rank + 1, FileShift[s]
// = 8 x file + 1, both masks 63): worked out here, they cost no table reads.
inline Bitboard RankAttacks(const TBoard& b, int s) {
  return RankAttackTable[s][(b.Occupied[2] >> ((s & 56) + 1)) & 63];
}
#ifdef VEXAL_EXTRACTED_LINES
// The file's squares on ranks 2 to 7, in rank order: the index the file-major
// layout would give.
inline Bitboard FileAttacks(const TBoard& b, int s) {
  return FileAttackTable[s][_pext_u64(b.Occupied[2], 0x0001010101010100ULL << (s & 7))];
}
inline Bitboard BishopAttacks(const TBoard& b, int s) {
  return BishopTable[BishopTableStart[s] + _pext_u64(b.Occupied[2], BishopCrossed[s])];
}
// One diagonal's share of the bishop's attacks.
inline Bitboard DiagA8H1Attacks(const TBoard& b, int s) {
  return BishopAttacks(b, s) & (RayNorthWest[s] | RaySouthEast[s]);
}
inline Bitboard DiagA1H8Attacks(const TBoard& b, int s) {
  return BishopAttacks(b, s) & (RayNorthEast[s] | RaySouthWest[s]);
}
#else
inline Bitboard FileAttacks(const TBoard& b, int s) {
  return FileAttackTable[s][(b.Occupied[3] >> (8 * (s & 7) + 1)) & 63];
}
inline Bitboard DiagA8H1Attacks(const TBoard& b, int s) {
  return DiagA8H1AttackTable[s][(b.Occupied[4] >> DiagA8H1Shift[s]) & DiagA8H1IndexMask[s]];
}
inline Bitboard DiagA1H8Attacks(const TBoard& b, int s) {
  return DiagA1H8AttackTable[s][(b.Occupied[5] >> DiagA1H8Shift[s]) & DiagA1H8IndexMask[s]];
}
inline Bitboard BishopAttacks(const TBoard& b, int s) { return DiagA8H1Attacks(b, s) | DiagA1H8Attacks(b, s); }
#endif
inline Bitboard RookAttacks(const TBoard& b, int s) { return RankAttacks(b, s) | FileAttacks(b, s); }
inline Bitboard QueenAttacks(const TBoard& b, int s) { return RookAttacks(b, s) | BishopAttacks(b, s); }
// Every piece of either side that attacks s.
Bitboard AttackersTo(const TBoard& b, int s);
