// Single-bit masks of the four occupancy layouts and the bit-count tables.
#include "core/bitboards.h"

Bitboard SetMask[64], ClearMask[64];
Bitboard SetMask90[64];
Bitboard SetMaskA8H1[64];
Bitboard SetMaskA1H8[64];

i32 PopCount16[65536];

namespace {

constexpr i32 BitsOfByte(int b) { return b == 0 ? 0 : (b & 1) + BitsOfByte(b >> 1); }

// First bit of each anti-diagonal (indexed by file + rank) in the
// anti-diagonal-major layout, and of each diagonal (indexed by file - rank + 7)
// in the diagonal-major layout. Both layouts keep a line's squares in
// increasing file order, so one shift and one mask cut a line out.
constexpr int AntiDiagonalStart[15] = {63, 61, 58, 54, 49, 43, 36, 28, 21, 15, 10, 6, 3, 1, 0};
constexpr int DiagonalStart[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};

int Max0(int v) { return v > 0 ? v : 0; }

}  // namespace

const i32 ByteBits[256] = {
#define B2(n) BitsOfByte(n), BitsOfByte(n + 1), BitsOfByte(n + 2), BitsOfByte(n + 3)
#define B8(n) B2(n), B2(n + 4)
#define B32(n) B8(n), B8(n + 8), B8(n + 16), B8(n + 24)
    B32(0), B32(32), B32(64), B32(96), B32(128), B32(160), B32(192), B32(224)
#undef B32
#undef B8
#undef B2
};

int BitFileMajor(int sq) { return 8 * FileOfSq(sq) + RankOfSq(sq); }

int BitAntiDiagonalMajor(int sq) {
  const int f = FileOfSq(sq), r = RankOfSq(sq);
  return AntiDiagonalStart[f + r] + f - Max0(f + r - 7);
}

int BitDiagonalMajor(int sq) {
  const int f = FileOfSq(sq), r = RankOfSq(sq);
  return DiagonalStart[f - r + 7] + f - Max0(f - r);
}

i32 PopCountSlow(u64 x) {
  i32 n = 0;
  for (int i = 0; i < 8; i++) n += ByteBits[(x >> (8 * i)) & 0xFF];
  return n;
}

void InitBitBoards() {
  for (u32 v = 0; v < 65536; v++) PopCount16[v] = PopCountSlow(v);
  for (int s = 0; s < 64; s++) {
    SetMask[s] = Bitboard(1) << s;
    SetMask90[s] = Bitboard(1) << BitFileMajor(s);
    SetMaskA8H1[s] = Bitboard(1) << BitAntiDiagonalMajor(s);
    SetMaskA1H8[s] = Bitboard(1) << BitDiagonalMajor(s);
    ClearMask[s] = ~SetMask[s];
  }
}
