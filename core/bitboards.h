// Single-bit masks of the four occupancy layouts, bit counting and bit scans.
#pragma once

#include "core/types.h"

// Where the processor extracts bits quickly (BMI2, other than the first two
// AMD generations, which microcode the instruction), the slider lookups take
// a line's occupancy straight from the plain layout: a bishop's attacks are
// one lookup in a table of all its attack sets, and a file's six inner
// squares are gathered into the index of the file table. The rotated layouts
// then have no reader, and a position does not keep them. Elsewhere the
// lookups read the rotated layouts.
#if defined(__BMI2__) && defined(__x86_64__) && !defined(__znver1__) && !defined(__znver2__)
#define VEXAL_EXTRACTED_LINES 1
#include <immintrin.h>
#endif

// The occupancy layouts a position keeps: by side and of all pieces in the
// plain layout, then (where lines are not extracted) the rotated three.
#ifdef VEXAL_EXTRACTED_LINES
constexpr int OccupancyLayouts = 3;
#else
constexpr int OccupancyLayouts = 6;
#endif

// Single-bit masks of every square in the four layouts: rank-major (plain,
// with its complement), file-major (90), anti-diagonal-major (A8H1) and
// diagonal-major (A1H8).
extern Bitboard SetMask[64], ClearMask[64];
extern Bitboard SetMask90[64];
extern Bitboard SetMaskA8H1[64];
extern Bitboard SetMaskA1H8[64];

extern const i32 ByteBits[256];
extern i32 PopCount16[65536];

// Bit of a square in the file-major, anti-diagonal-major and
// diagonal-major layouts (the rank-major bit is the square itself).
int BitFileMajor(int sq);
int BitAntiDiagonalMajor(int sq);
int BitDiagonalMajor(int sq);

// Fills PopCount16 and the layout masks; part of start-up.
void InitBitBoards();

i32 PopCountSlow(u64 x);

// The processor's count instruction where the build targets it (about three
// times faster); otherwise the 16-bit table, which beats the compiler's
// generic bit-twiddling fallback by a third. Both give the same counts.
// Always inlined: the compiler would call the table version out of line
// from the move code, which costs more than the count.
[[gnu::always_inline]] inline i32 PopCount(const u64& x) {
#if defined(__POPCNT__)
  return __builtin_popcountll(x);
#else
  return PopCount16[x & 0xFFFF] + PopCount16[(x >> 16) & 0xFFFF] + PopCount16[(x >> 32) & 0xFFFF] +
         PopCount16[x >> 48];
#endif
}

inline i32 LowestBit(const u64& x) { return __builtin_ctzll(x); }
inline i32 HighestBit(const u64& x) { return 63 - __builtin_clzll(x); }
