// The transposition table.
#pragma once

#include "board/board.h"

// Sixteen bytes, so that a bucket of four fills one 64-byte cache line and a
// probe costs a single miss. The key gives up the bits that its bucket
// already fixes (TTKeyCode); TTKey rebuilds the full key of an entry.
struct Tentry {
  u64 KeyCode : 56;  // 0 marks an empty slot
  u64 dangereval : 8;
  i32 data1;
  i32 data2;
};
static_assert(sizeof(Tentry) == 16, "four entries must fill one cache line");

enum Bound : int { BoundNone = 0, BoundLower = 1, BoundUpper = 2, BoundExact = 3 };

constexpr u64 ExclusionCode = 0x547210051364271AULL;
constexpr u32 DefaultBuckets = 1u << 20;
// The option Hash counts MiB: 16384 buckets of four 16-byte entries. The
// 32-bit programs cannot address the larger sizes.
constexpr int BucketsPerMiBShift = 14;
constexpr i64 HashMinMiB = 8;
constexpr i64 HashMaxMiB = sizeof(void*) == 8 ? 32768 : 2048;

using TTT = Tentry*;
extern TTT TransTable;
extern u32 TTBuckets;  // buckets allocated

// Bucket counts are clamped to the range of Hash (8 MiB up to the largest
// size), so no request can leave the table empty or ask for more.
i64 TTClampBuckets(i64 buckets);
// Allocates a new, empty table of the clamped size, or of less where the
// machine cannot hold it: never more than half of the physical memory, and
// halved until the allocation succeeds. Returns the buckets it got.
i64 TTResize(i64 buckets);
// The bucket of a (possibly xored) key; addresses every bucket of the table.
// A power-of-two table takes the low bits of the key (the low 20 bits at the
// default size); any other size maps the low 32 bits onto the bucket count.
inline u32 TTBucket(u64 key) {
  if ((TTBuckets & (TTBuckets - 1)) == 0) return u32(key) & (TTBuckets - 1);
  return u32((u64(u32(key)) * TTBuckets) >> 32);
}
// Starts loading the bucket of a key into the cache, so that the probe of a
// position just reached finds it there.
inline void TTPrefetch(u64 key) {
  if (TransTable != nullptr) __builtin_prefetch(TransTable + 4 * size_t(TTBucket(key)));
}
// The compact form of a key that an entry of its bucket holds: equal for two
// keys of the same bucket exactly when the keys are equal, and 0 only for key 0.
u64 TTKeyCode(u64 key);
// The full key held by entry `index` (0 for an empty slot).
u64 TTKey(i32 index);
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
