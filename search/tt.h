// The transposition table.
#pragma once

#include "board/board.h"

struct Tentry {
  i64 Key;
  i32 data1;
  i32 data2;
  u8 dangereval;
};

enum Bound : int { BoundNone = 0, BoundLower = 1, BoundUpper = 2, BoundExact = 3 };

constexpr u64 ExclusionCode = 0x547210051364271AULL;
constexpr u32 DefaultBuckets = 1u << 20;

using TTT = Tentry*;
extern TTT TransTable;
extern u32 TTBuckets;  // buckets allocated

// Bucket counts are clamped to 131072..8388608 (Hash 8..512), so no
// request can leave the table empty or ask for more than the largest size.
i64 TTClampBuckets(i64 buckets);
void TTResize(i64 buckets);
// The bucket of a (possibly xored) key; addresses every bucket of the table.
u32 TTBucket(u64 key);
void TTClear(u32 buckets);
void TTNewSearch();
i32 TTProbe(const TBoard& board, bool excluded);
void TTStore(const TBoard& board, int score, int depth, int bound, Move move, int age, bool excluded,
             int evaluation, int danger);
void TTRefresh(i32 index, int bound, int depth, int evaluation, int age, int danger);
int ScoreToTT(int s, int ply);
int ScoreFromTT(int s, int ply);

// Field readers of an entry.
inline Move TTMove(const Tentry& e) { return Move(u32(e.data1) & 0xFFFF); }
inline int TTScore(const Tentry& e) { return int(u32(e.data1) >> 16) - 32700; }
inline int TTAge(const Tentry& e) { return e.data2 & 31; }
inline int TTBound(const Tentry& e) { return (e.data2 >> 5) & 7; }
inline int TTDepth(const Tentry& e) { return ((e.data2 >> 8) & 255) - 64; }
inline int TTEval(const Tentry& e) { return int(u32(e.data2) >> 16) - 32700; }
