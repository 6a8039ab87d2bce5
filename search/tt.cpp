// The transposition table: buckets of four entries, aged per search.
#include "search/tt.h"

#include <cstdlib>

#include "engine/timecontrol.h"
#include "search/node.h"

TTT TransTable = nullptr;
u32 TTBuckets = 0;

namespace {

constexpr i64 MinBuckets = i64(8) << 14;    // Hash 8
constexpr i64 MaxBuckets = i64(512) << 14;  // Hash 512
constexpr int ScoreOffset = 32700;
constexpr int DepthOffset = 64;

// Scores and evaluations travel as 16 unsigned bits above an offset; the
// words are built unsigned so that no signed shift can overflow.
u32 Packed16(int value) { return u32(value + ScoreOffset) & 0xFFFF; }

i32 PackData1(Move move, int score) { return i32((move & 0xFFFF) | (Packed16(score) << 16)); }

i32 PackData2(int age, int bound, int depth, int evaluation) {
  return i32((u32(age) & 31) | ((u32(bound) & 7) << 5) | ((u32(depth + DepthOffset) & 255) << 8) |
             (Packed16(evaluation) << 16));
}

u32 DepthByte(const Tentry& e) { return (u32(e.data2) >> 8) & 255; }

u64 OperationKey(const TBoard& board, bool excluded) { return excluded ? board.Key ^ ExclusionCode : board.Key; }

}  // namespace

u32 TTBucket(u64 key) {
  // A power-of-two table takes the low bits of the key (the low 20 bits at the
  // default size); any other size maps the low 32 bits onto the bucket count.
  if ((TTBuckets & (TTBuckets - 1)) == 0) return u32(key) & (TTBuckets - 1);
  return u32((u64(u32(key)) * TTBuckets) >> 32);
}

i64 TTClampBuckets(i64 buckets) {
  if (buckets < MinBuckets) return MinBuckets;
  if (buckets > MaxBuckets) return MaxBuckets;
  return buckets;
}

void TTResize(i64 buckets) {
  buckets = TTClampBuckets(buckets);
  std::free(TransTable);
  TransTable = nullptr;
  TTBuckets = 0;
  // A 32-bit process may not find room for the largest sizes: settle for the
  // largest half that fits rather than run without a table.
  while (true) {
    TransTable = static_cast<TTT>(std::calloc(size_t(buckets) * 4, sizeof(Tentry)));
    if (TransTable != nullptr || buckets <= MinBuckets) break;
    buckets /= 2;
  }
  if (TransTable == nullptr) return;
  TTBuckets = u32(buckets);
  TTClear(TTBuckets);
}

void TTClear(u32 buckets) {
  if (buckets > TTBuckets) buckets = TTBuckets;
  for (u32 i = 0; i < 4 * buckets; i++) TransTable[i] = Tentry{0, 0, 0, 0};
  SearchControl.Age = 0;
}

void TTNewSearch() {
  SearchControl.Age++;
  if (SearchControl.Age > 30) SearchControl.Age = 0;
}

i32 TTProbe(const TBoard& board, bool excluded) {
  if (TTBuckets == 0) return -1;
  const u64 k = OperationKey(board, excluded);
  const i32 first = i32(4 * TTBucket(k));
  for (int i = 0; i < 4; i++)
    if (u64(TransTable[first + i].Key) == k) return first + i;
  return -1;
}

void TTStore(const TBoard& board, int score, int depth, int bound, Move move, int age, bool excluded, int evaluation,
             int danger) {
  if (TTBuckets == 0) return;
  const u64 k = OperationKey(board, excluded);
  Tentry* const bucket = TransTable + 4 * size_t(TTBucket(k));
  Tentry* target = bucket;
  for (int i = 0; i < 4; i++) {
    Tentry& e = bucket[i];
    if (e.Key == 0 || u64(e.Key) == k) {
      // A known position keeps its best move when the new result has none.
      if (move == 0 && u64(e.Key) == k) move = TTMove(e);
      target = &e;
      break;
    }
    if (i == 0) continue;
    // Entries of earlier searches go first, then the shallower ones.
    int s = 0;
    if (TTAge(*target) == age) s += 2;
    if (TTAge(e) == age) s -= 2;
    if (DepthByte(e) < DepthByte(*target)) s += 1;
    if (s > 0) target = &e;
  }
  target->Key = i64(k);
  target->data1 = PackData1(move, score);
  target->data2 = PackData2(age, bound, depth, evaluation);
  target->dangereval = u8(danger);
}

void TTRefresh(i32 index, int bound, int depth, int evaluation, int age, int danger) {
  if (index < 0 || u32(index) >= 4 * TTBuckets) return;
  Tentry& e = TransTable[index];
  e.data2 = PackData2(age, bound, depth, evaluation);
  e.dangereval = u8(danger);
}

int ScoreToTT(int s, int ply) {
  if (s >= MateThreshold) return s + ply;
  if (s <= -MateThreshold) return s - ply;
  return s;
}

int ScoreFromTT(int s, int ply) {
  if (s >= MateThreshold) return s - ply;
  if (s <= -MateThreshold) return s + ply;
  return s;
}
