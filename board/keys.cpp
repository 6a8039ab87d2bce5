// Zobrist tables and the from-scratch computation of the three keys.
#include "board/keys.h"

namespace {

// A fixed, well-mixed sequence: every run of the engine gets the same keys,
// so searches are reproducible.
struct TSplitMix {
  u64 state;
  // The state steps by an odd constant and each mixing step is invertible, so one stream repeats
  // no value before 2^64 draws.
  constexpr u64 Next() {
    u64 z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
};

// Keys depend on the order of the draws: swapping the loops or changing the seed gives every piece
// and square another key.
constexpr SignedArray<u64[64], -6, 6> MakePieceKeys() {
  SignedArray<u64[64], -6, 6> t{};
  TSplitMix rng{0x1D4C3A5B0F2E6978ULL};
  for (int p = -6; p <= 6; p++)
    for (int s = 0; s < 64; s++) t[p][s] = rng.Next();
  return t;
}

// The array sits in a struct because a function cannot return a bare array.
struct TPawnKeys {
  u64 v[2][64];
};
constexpr TPawnKeys MakePawnKeys() {
  TPawnKeys t{};
  TSplitMix rng{0x6A09E667F3BCC908ULL};
  for (int side = 0; side < 2; side++)
    for (int s = 0; s < 64; s++) t.v[side][s] = rng.Next();
  return t;
}

struct TCastleKeys {
  u64 v[16];
};
// One key for each combination of the four rights, so a change of rights swaps two entries
// whatever the number of rights lost.
constexpr TCastleKeys MakeCastleKeys() {
  TCastleKeys t{};
  TSplitMix rng{0xBB67AE8584CAA73BULL};
  for (int i = 0; i < 16; i++) t.v[i] = rng.Next();
  return t;
}

constexpr SignedArray<u32[MaxKindCount + 1], -5, 5> MakeMaterialKeys() {
  SignedArray<u32[MaxKindCount + 1], -5, 5> t{};
  // The keys of counts up to 10 come first from their own stream, so that
  // the signatures of ordinary material never change with the table's size.
  TSplitMix rng{0x3C6EF372FE94F82BULL};
  // Row 0 stands for no piece but still takes its draws; skipping it would shift the keys of all
  // positive piece codes.
  for (int p = -5; p <= 5; p++)
    for (int n = 0; n <= 10; n++) t[p][n] = u32(rng.Next() >> 32);
  TSplitMix more{0xA54FF53A5F1D36F1ULL};
  for (int p = -5; p <= 5; p++)
    for (int n = 11; n <= MaxKindCount; n++) t[p][n] = u32(more.Next() >> 32);
  return t;
}

constexpr TPawnKeys PawnKeys = MakePawnKeys();
constexpr TCastleKeys CastleKeys = MakeCastleKeys();

}  // namespace

SignedArray<u64[64], -6, 6> ZobristPiece = MakePieceKeys();
SignedArray<u32[MaxKindCount + 1], -5, 5> ZobristMat = MakeMaterialKeys();

// An array cannot be initialised from another array, so the macros spell out the elements: 4 per
// ROW, 16 per ROW16, 64 per ROW64.
#define ROW(side, i) PawnKeys.v[side][i], PawnKeys.v[side][i + 1], PawnKeys.v[side][i + 2], PawnKeys.v[side][i + 3]
#define ROW16(side, i) ROW(side, i), ROW(side, i + 4), ROW(side, i + 8), ROW(side, i + 12)
#define ROW64(side) ROW16(side, 0), ROW16(side, 16), ROW16(side, 32), ROW16(side, 48)
u64 ZobristPawn[2][64] = {{ROW64(0)}, {ROW64(1)}};
#undef ROW64
#undef ROW16
#undef ROW

u64 ZobristCastle[16] = {CastleKeys.v[0],  CastleKeys.v[1],  CastleKeys.v[2],  CastleKeys.v[3],
                         CastleKeys.v[4],  CastleKeys.v[5],  CastleKeys.v[6],  CastleKeys.v[7],
                         CastleKeys.v[8],  CastleKeys.v[9],  CastleKeys.v[10], CastleKeys.v[11],
                         CastleKeys.v[12], CastleKeys.v[13], CastleKeys.v[14], CastleKeys.v[15]};

// Making a move updates these same terms one by one, so a term added or changed here must change
// in MakeMove and KeyAfterMove too.
u64 ComputeKey(const TBoard& board) {
  u64 k = 0;
  for (Bitboard occ = board.Occupied[2]; occ; occ &= occ - 1) {
    const int s = LowestBit(occ);
    k ^= ZobristPiece[board.Squares[s]][s];
  }
  if (board.EpSquare >= 0) k ^= ZobristPiece[0][board.EpSquare];
  k ^= ZobristCastle[board.Castling & 15];
  if (board.SideToMove == Black) k ^= SideKey;
  return k;
}

// Side to move, castling and en passant stay out, so equal pawn placements share a key; without
// pawns it is 0.
u64 ComputePawnKey(const TBoard& board) {
  u64 k = 0;
  for (int side = 0; side < 2; side++) {
    for (Bitboard pawns = board.PieceBB[side == White ? Pawn : -Pawn]; pawns; pawns &= pawns - 1)
      k ^= ZobristPawn[side][LowestBit(pawns)];
  }
  return k;
}

u32 ComputeMatKey(const TBoard& board) {
  u32 k = 0;
  // A count of zero contributes its key as well. That is why a capture that leaves one of two
  // knights swaps entry 2 for entry 1. Counts above MaxKindCount would read past the row.
  for (int p = -5; p <= 5; p++)
    if (p != 0) k ^= ZobristMat[p][PopCount(board.PieceBB[p])];
  return k;
}
