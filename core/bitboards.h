// Single-bit masks of the four occupancy layouts, bit counting and bit scans.
#pragma once

#include "core/types.h"

// Single-bit and complement masks of every square in the four layouts:
// rank-major (plain), file-major (90), anti-diagonal-major (A8H1) and
// diagonal-major (A1H8).
extern Bitboard SetMask[64], ClearMask[64];
extern Bitboard SetMask90[64], ClearMask90[64];
extern Bitboard SetMaskA8H1[64], ClearMaskA8H1[64];
extern Bitboard SetMaskA1H8[64], ClearMaskA1H8[64];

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
