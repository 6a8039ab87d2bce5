// The transposition table.
#pragma once

#include "board/board.h"

// Sixteen bytes, so that a bucket of four fills one 64-byte cache line and a
// probe costs a single miss. The key gives up the bits that its bucket
// already fixes (TTKeyCode); TTKey rebuilds the full key of an entry.
//
// Several search threads read and write the table without a lock, each word
// as one relaxed atomic access. A store writes both words, so a reader may
// see one word of one store with the other of another. The first word holds
// the key code (low 56 bits, 0 for an empty slot) and the danger value (high
// 8 bits), XORed with a mix of the whole second word (move, score, age, bound,
// depth, evaluation): a torn pair decodes to a key that no probe asks for,
// except by the chance of a key collision. A pair that was written together
// decodes to exactly what was stored, so a single search sees exactly the
// hits of a plain table.
struct alignas(8) Tentry {
  u64 Check;  // (key code | danger << 56) ^ TTMix(Data)
  u64 Data;   // data1 in the low half, data2 in the high half
};
static_assert(sizeof(Tentry) == 16, "four entries must fill one cache line");

// Folds every byte of the data word into the key bits: two data words that
// differ anywhere give different checks unless they differ by the same byte
// in all eight places.
inline u64 TTMix(u64 data) { return data ^ (data >> 8); }

enum Bound : int { BoundNone = 0, BoundLower = 1, BoundUpper = 2, BoundExact = 3 };

// Whether a score with this bound settles a node searched with the window
// (alpha, beta): exact, at least beta, or at most alpha.
inline bool BoundSettles(int bound, int score, int alpha, int beta) {
  return bound == BoundExact || (bound == BoundLower && score >= beta) || (bound == BoundUpper && alpha >= score);
}

// Whether a table entry answers a node searched to depth with the window
// (alpha, beta), its score taken from the node's ply: deep enough, and
// settled by its bound; a PV node takes only an exact score.
inline bool TableAnswers(int bound, int entryDepth, int score, bool pvNode, int depth, int alpha, int beta) {
  if (pvNode && bound != BoundExact) return false;
  if (entryDepth < depth) return false;
  return BoundSettles(bound, score, alpha, beta);
}

constexpr u64 ExclusionCode = 0x547210051364271AULL;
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
// position just reached finds it there. The empty statement after the load
// marks the function as one with an effect: the compiler does not count a
// prefetch as one, and would drop the call of a function that computes a
// key only to prefetch its bucket.
inline void TTPrefetch(u64 key) {
  if (TransTable == nullptr) return;
  const Tentry* const bucket = TransTable + 4 * size_t(TTBucket(key));
  __builtin_prefetch(bucket);
  asm volatile("" : : "r"(bucket));
}
// The compact form of a key that an entry of its bucket holds: equal for two
// keys of the same bucket exactly when the keys are equal, and 0 only for key 0.
u64 TTKeyCode(u64 key);
// A copy of what an entry holds, taken in one read of its two words: the
// search works on the copy, never on the entry another thread may rewrite.
struct TTData {
  Move MoveWord = 0;
  i32 Score = 0;  // as stored, relative to the node (ScoreFromTT)
  i32 Bound = BoundNone;
  i32 Depth = -64;
  i32 Eval = 0;
  i32 Danger = 0;
  i32 Age = 0;
  // Where it was found and its key code, for the refresh of a used entry.
  i32 Slot = -1;
  u64 Code = 0;
};

// The full key held by entry `index` (0 for an empty slot).
u64 TTKey(i32 index);
// The contents of entry `index` (an empty copy outside the table).
TTData TTRead(i32 index);
void TTClear(u32 buckets);
// The age of the current search: entries of earlier ones are replaced first.
// It moves only between searches, while no search thread runs.
int TTCurrentAge();
void TTNewSearch();
// True, with a copy of the entry, when the table holds the position.
bool TTProbe(const TBoard& board, bool excluded, TTData& found);
// The move the table holds for the position (0 when none), for reading a
// line out of the table after a search: it neither refreshes nor stores, so
// whatever reads it leaves the table as the tree left it.
Move TTPeekMove(const TBoard& board);
// Per mille of a fixed sample of the table (its first 1000 entries) that
// hold an entry written or refreshed by the current search.
int TTHashfull();
void TTStore(const TBoard& board, int score, int depth, int bound, Move move, int age, bool excluded,
             int evaluation, int danger);
// A used entry joins the current search: the entry of the probe is written
// again with a new bound, depth, evaluation, age and danger, its key, move
// and score kept.
void TTRefresh(const TTData& found, int bound, int depth, int evaluation, int age, int danger);
int ScoreToTT(int s, int ply);
int ScoreFromTT(int s, int ply);
