// The transposition table: buckets of four entries, aged per search.
#include "store/tt.h"

#include <atomic>
#include <cstring>

#include "io/system.h"
#include "store/scores.h"

TTT TransTable = nullptr;
u32 TTBuckets = 0;

namespace {

constexpr i64 MinBuckets = HashMinMiB << BucketsPerMiBShift;
// 2^29 buckets at most: every entry index (4 x bucket + slot) stays below 2^31.
constexpr i64 MaxBuckets = HashMaxMiB << BucketsPerMiBShift;
static_assert(MaxBuckets * 4 <= (i64(1) << 31), "entry indices must fit in 31 bits");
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

i32 SearchAge = 0;

// The two words of an entry, each read and written as one relaxed atomic
// access: other threads may write the entry at the same time.
struct TWords {
  u64 Check;
  u64 Data;
};

TWords LoadEntry(Tentry& e) {
  return {std::atomic_ref<u64>(e.Check).load(std::memory_order_relaxed),
          std::atomic_ref<u64>(e.Data).load(std::memory_order_relaxed)};
}

void StoreEntry(Tentry& e, u64 code, int danger, u64 data) {
  std::atomic_ref<u64>(e.Data).store(data, std::memory_order_relaxed);
  std::atomic_ref<u64>(e.Check).store((code | (u64(u8(danger)) << 56)) ^ TTMix(data), std::memory_order_relaxed);
}

constexpr u64 CodeMask = (u64(1) << 56) - 1;

u64 CodeOf(const TWords& w) { return (w.Check ^ TTMix(w.Data)) & CodeMask; }
int DangerOf(const TWords& w) { return int((w.Check ^ TTMix(w.Data)) >> 56); }
u32 Data1(const TWords& w) { return u32(w.Data); }
u32 Data2(const TWords& w) { return u32(w.Data >> 32); }
int AgeOf(const TWords& w) { return int(Data2(w) & 31); }
u32 DepthByte(const TWords& w) { return (Data2(w) >> 8) & 255; }
u64 DataWord(u32 data1, u32 data2) { return u64(data1) | (u64(data2) << 32); }

void Decode(const TWords& w, i32 slot, TTData& out) {
  const u32 d1 = Data1(w), d2 = Data2(w);
  out.MoveWord = Move(d1 & 0xFFFF);
  out.Score = int(d1 >> 16) - ScoreOffset;
  out.Age = int(d2 & 31);
  out.Bound = int((d2 >> 5) & 7);
  out.Depth = int((d2 >> 8) & 255) - DepthOffset;
  out.Eval = int(d2 >> 16) - ScoreOffset;
  out.Danger = DangerOf(w);
  out.Slot = slot;
  out.Code = CodeOf(w);
}

u64 OperationKey(const TBoard& board, bool excluded) { return excluded ? board.Key ^ ExclusionCode : board.Key; }

// Which bits of the low key word an entry keeps: a power-of-two table fixes
// the low bits through the bucket, so bits 9..31 stay; any other size maps
// a run of at most 2^15 consecutive low words onto each bucket (the table
// has at least 2^17 buckets), so within a bucket the low 23 bits already
// tell the keys apart.
u32 KeyShift = 0;
constexpr u32 KeptLowBits = 0x7FFFFF;

bool PowerOfTwo(u32 n) { return (n & (n - 1)) == 0; }

// What the machine can hold: half of its physical memory, the rest left to
// the system, the GUI and the other engine of a match (no limit when the
// system does not say).
i64 AffordableBuckets() {
  const u64 memory = PhysicalMemoryBytes();
  if (memory == 0) return MaxBuckets;
  // Whole MiB, as the option counts them.
  const u64 buckets = memory / 2 / (4 * sizeof(Tentry)) >> BucketsPerMiBShift << BucketsPerMiBShift;
  return buckets > u64(MaxBuckets) ? MaxBuckets : i64(buckets);
}

}  // namespace

u64 TTKeyCode(u64 key) {
  const u32 high = u32(key >> 32);
  const u32 low = u32(key);
  return (u64(high) << 24) | (u64((low >> KeyShift) & KeptLowBits) << 1) | u64(key != 0);
}

u64 TTKey(i32 index) {
  if (index < 0 || u32(index) >= 4 * TTBuckets) return 0;
  const u64 code = CodeOf(LoadEntry(TransTable[index]));
  if (code == 0) return 0;
  const u32 bucket = u32(index) / 4;
  const u64 high = code >> 24;
  const u32 kept = u32(code >> 1) & KeptLowBits;
  if (PowerOfTwo(TTBuckets)) return (high << 32) | (u64(kept) << 9) | (bucket & 0x1FF);
  // The first low word of the bucket, then the one with the kept bits
  // within the next 2^23 words.
  const u64 first = ((u64(bucket) << 32) + TTBuckets - 1) / TTBuckets;
  u64 low = (first & ~u64(KeptLowBits)) | kept;
  if (low < first) low += u64(KeptLowBits) + 1;
  return (high << 32) | (low & 0xFFFFFFFF);
}

TTData TTRead(i32 index) {
  TTData out;
  if (index < 0 || u32(index) >= 4 * TTBuckets) return out;
  Decode(LoadEntry(TransTable[index]), index, out);
  return out;
}

i64 TTClampBuckets(i64 buckets) {
  if (buckets < MinBuckets) return MinBuckets;
  if (buckets > MaxBuckets) return MaxBuckets;
  return buckets;
}

i64 TTResize(i64 buckets) {
  buckets = TTClampBuckets(buckets);
  const i64 affordable = AffordableBuckets();
  if (buckets > affordable) buckets = affordable < MinBuckets ? MinBuckets : affordable;
  ReleaseLargePages(TransTable);
  TransTable = nullptr;
  TTBuckets = 0;
  // A 32-bit process may not find room for the largest sizes: settle for the
  // largest half that fits rather than run without a table.
  while (true) {
    TransTable = static_cast<Tentry*>(AllocateLargePages(size_t(buckets) * 4 * sizeof(Tentry)));
    if (TransTable != nullptr || buckets <= MinBuckets) break;
    buckets /= 2;
  }
  if (TransTable == nullptr) return 0;
  TTBuckets = u32(buckets);
  KeyShift = PowerOfTwo(TTBuckets) ? 9 : 0;
  // Every entry is written here, so that no search pays for the pages the
  // system maps in on first use.
  TTClear(TTBuckets);
  return buckets;
}

void TTClear(u32 buckets) {
  if (buckets > TTBuckets) buckets = TTBuckets;
  // No search runs while the table is cleared, so plain writes do.
  if (buckets > 0) std::memset(static_cast<void*>(TransTable), 0, size_t(buckets) * 4 * sizeof(Tentry));
  SearchAge = 0;
}

int TTCurrentAge() { return SearchAge; }

void TTNewSearch() {
  SearchAge++;
  if (SearchAge > 30) SearchAge = 0;
}

bool TTProbe(const TBoard& board, bool excluded, TTData& found) {
  if (TTBuckets == 0) return false;
  const u64 k = OperationKey(board, excluded);
  const u64 code = TTKeyCode(k);
  const i32 first = i32(4 * TTBucket(k));
  for (int i = 0; i < 4; i++) {
    const TWords w = LoadEntry(TransTable[first + i]);
    if (CodeOf(w) == code) {
      Decode(w, first + i, found);
      return true;
    }
  }
  return false;
}

Move TTPeekMove(const TBoard& board) {
  TTData found;
  return TTProbe(board, false, found) ? found.MoveWord : Move(0);
}

int TTHashfull() {
  constexpr u32 Sample = 1000;
  const u32 entries = 4 * TTBuckets < Sample ? 4 * TTBuckets : Sample;
  if (entries == 0) return 0;
  u32 ours = 0;
  for (u32 i = 0; i < entries; i++) {
    const TWords w = LoadEntry(TransTable[i]);
    if (CodeOf(w) != 0 && AgeOf(w) == SearchAge) ours++;
  }
  return int(ours * 1000 / entries);
}

void TTStore(const TBoard& board, int score, int depth, int bound, Move move, int age, bool excluded, int evaluation,
             int danger) {
  if (TTBuckets == 0) return;
  const u64 k = OperationKey(board, excluded);
  const u64 code = TTKeyCode(k);
  Tentry* const bucket = TransTable + 4 * size_t(TTBucket(k));
  TWords words[4];
  for (int i = 0; i < 4; i++) words[i] = LoadEntry(bucket[i]);
  int target = 0;
  for (int i = 0; i < 4; i++) {
    const u64 held = CodeOf(words[i]);
    if (held == 0 || held == code) {
      // A known position keeps its best move when the new result has none.
      if (move == 0 && held == code) move = Move(Data1(words[i]) & 0xFFFF);
      target = i;
      break;
    }
    if (i == 0) continue;
    // Entries of earlier searches go first, then the shallower ones.
    int s = 0;
    if (AgeOf(words[target]) == age) s += 2;
    if (AgeOf(words[i]) == age) s -= 2;
    if (DepthByte(words[i]) < DepthByte(words[target])) s += 1;
    if (s > 0) target = i;
  }
  StoreEntry(bucket[target], code, danger, DataWord(u32(PackData1(move, score)), u32(PackData2(age, bound, depth, evaluation))));
}

void TTRefresh(const TTData& found, int bound, int depth, int evaluation, int age, int danger) {
  if (found.Slot < 0 || u32(found.Slot) >= 4 * TTBuckets) return;
  // The whole entry is written from the copy: another thread may have
  // replaced it since the probe, and a store of half of it could pair the
  // other half with that thread's words.
  const u32 data1 = u32(PackData1(found.MoveWord, found.Score));
  StoreEntry(TransTable[found.Slot], found.Code, danger, DataWord(data1, u32(PackData2(age, bound, depth, evaluation))));
}

// Mates and tablebase wins are stored as distances from the node, not from
// the root, so that a transposition at another ply reads them right.
int ScoreToTT(int s, int ply) {
  if (s >= TbWinThreshold) return s + ply;
  if (s <= -TbWinThreshold) return s - ply;
  return s;
}

int ScoreFromTT(int s, int ply) {
  if (s >= TbWinThreshold) return s - ply;
  if (s <= -TbWinThreshold) return s + ply;
  return s;
}
