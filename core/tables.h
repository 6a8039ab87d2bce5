// Precomputed attack and geometry tables, and the rotated slider lookups.
#pragma once

#include "board/board.h"

extern i32 RankShift[64], FileShift[64], DiagA8H1Shift[64], DiagA1H8Shift[64];
extern i32 RankIndexMask[64], FileIndexMask[64], DiagA8H1IndexMask[64], DiagA1H8IndexMask[64];
extern Bitboard RankAttackTable[64][64], FileAttackTable[64][64];
extern Bitboard DiagA8H1AttackTable[64][64], DiagA1H8AttackTable[64][64];

extern Bitboard KnightAttacks[64], KingAttacks[64], PawnAttacks[2][64];
extern Bitboard BishopRays[64], RookLines[64];
extern Bitboard RayNorth[64], RaySouth[64], RayEast[64], RayWest[64];
extern Bitboard RayNorthEast[64], RayNorthWest[64], RaySouthEast[64], RaySouthWest[64];
extern Bitboard Between[64][64];
extern i32 Direction[64][64];
extern Bitboard RankBB[8], FileBB[8];
extern i32 RankOf[64], FileOf[64];

extern Bitboard ForwardRanks[2][64], AdjacentFiles[64], PassedMask[2][64];
extern Bitboard SupportMask[2][64], AdjacentBehind[2][64];

constexpr Bitboard LightSquares = 0x55AA55AA55AA55AAULL;
constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;

// Fills every table above; part of start-up, before any position is set.
void InitAttackTables();

inline Bitboard RankAttacks(const TBoard& b, int s) {
  return RankAttackTable[s][(b.Occupied[2] >> RankShift[s]) & RankIndexMask[s]];
}
inline Bitboard FileAttacks(const TBoard& b, int s) {
  return FileAttackTable[s][(b.Occupied[3] >> FileShift[s]) & FileIndexMask[s]];
}
inline Bitboard DiagA8H1Attacks(const TBoard& b, int s) {
  return DiagA8H1AttackTable[s][(b.Occupied[4] >> DiagA8H1Shift[s]) & DiagA8H1IndexMask[s]];
}
inline Bitboard DiagA1H8Attacks(const TBoard& b, int s) {
  return DiagA1H8AttackTable[s][(b.Occupied[5] >> DiagA1H8Shift[s]) & DiagA1H8IndexMask[s]];
}
inline Bitboard RookAttacks(const TBoard& b, int s) { return RankAttacks(b, s) | FileAttacks(b, s); }
inline Bitboard BishopAttacks(const TBoard& b, int s) { return DiagA8H1Attacks(b, s) | DiagA1H8Attacks(b, s); }
inline Bitboard QueenAttacks(const TBoard& b, int s) { return RookAttacks(b, s) | BishopAttacks(b, s); }
Bitboard AttackersTo(const TBoard& b, int s);
