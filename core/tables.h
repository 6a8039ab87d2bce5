// Precomputed attack and geometry tables: leapers, the rotated slider
// tables, rays and lines, and the pawn-structure masks.
#pragma once

#include "core/bitboards.h"
#include "core/types.h"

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

// Where lines are extracted, a bishop's attacks are one lookup: the
// occupancy of the squares its rays cross, edges aside, gathered into an
// index of a table of all its attack sets.
#ifdef VEXAL_EXTRACTED_LINES
constexpr int BishopTableSize = 5248;  // the index ranges of the 64 squares together
extern Bitboard BishopCrossed[64];     // the rays from s, the squares on the board's edge taken out
extern i32 BishopTableStart[64];
extern Bitboard BishopTable[BishopTableSize];
#endif

constexpr Bitboard LightSquares = 0x55AA55AA55AA55AAULL;
constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;

// Fills every table above; part of start-up, before any position is set.
void InitAttackTables();
