// Entry packing, the replacement rule, ageing, sizes and mate-score conversion.
#include "store/tt.h"

#include <gtest/gtest.h>

#include "search/engine_options.h"
#include "search/timecontrol.h"
#include "tree/node.h"

namespace {

const u32 DefaultBuckets = u32(TEngineOptions().Hash) << BucketsPerMiBShift;

// Only the key of the board matters to the table, so the tests dial keys
// directly: keys that differ above bit 20 share a bucket at the default size.
struct TransTableTest : testing::Test {
  TBoard board;
  void SetUp() override {
    if (TTBuckets != DefaultBuckets) TTResize(DefaultBuckets);
    TTClear(TTBuckets);
    ASSERT_TRUE(SetPosition(StartFen, board));
  }
  void TearDown() override {
    if (TTBuckets != DefaultBuckets) TTResize(DefaultBuckets);
  }
  const u64 base = 0x0123456789A5BCDEULL;
  u64 KeyOf(int slotOwner) const { return base + (u64(slotOwner) << 20); }
  void Store(u64 key, int depth, int age, Move move = 0x1234, int score = 7) {
    board.Key = key;
    TTStore(board, score, depth, BoundLower, move, age, false, 11, 3);
  }
  // The slot holding the key, or -1 when it is not stored.
  i32 Probe(u64 key, bool excluded = false) {
    board.Key = key;
    TTData found;
    return TTProbe(board, excluded, found) ? found.Slot : -1;
  }
  // Slot of the key within its bucket, or -1 when it is not stored.
  int SlotOf(u64 key) {
    const i32 index = Probe(key);
    return index < 0 ? -1 : index & 3;
  }
};

TEST_F(TransTableTest, FieldsRoundTrip) {
  const struct {
    int score, depth, bound, evaluation, danger;
    Move move;
  } cases[] = {
      {0, -64, BoundNone, 0, 0, 0},
      {32000, 191, BoundExact, -32000, 255, 0xFFFF},
      {-32000, 0, BoundUpper, 32000, 17, 0x8123},
      {-1, 2, BoundLower, -1, 1, 0x0FC1},
  };
  for (const auto& c : cases) {
    board.Key = 0xABCDEF0123ULL;
    TTStore(board, c.score, c.depth, c.bound, c.move, 29, false, c.evaluation, c.danger);
    TTData e;
    ASSERT_TRUE(TTProbe(board, false, e));
    const i32 index = e.Slot;
    EXPECT_EQ(TTKey(index), board.Key);
    EXPECT_EQ(e.MoveWord, c.move);
    EXPECT_EQ(e.Score, c.score);
    EXPECT_EQ(e.Depth, c.depth);
    EXPECT_EQ(e.Bound, c.bound);
    EXPECT_EQ(e.Age, 29);
    EXPECT_EQ(e.Eval, c.evaluation);
    EXPECT_EQ(e.Danger, c.danger);
  }
  // The depth byte: the evaluation-only depth is 0, depth 0 is 64.
  board.Key = 99;
  TTStore(board, 0, -64, BoundNone, 0, 1, false, 0, 0);
  EXPECT_EQ((TransTable[Probe(99)].Data >> 40) & 255, 0u);
  TTStore(board, 0, 0, BoundNone, 0, 1, false, 0, 0);
  EXPECT_EQ((TransTable[Probe(99)].Data >> 40) & 255, 64u);
}

TEST_F(TransTableTest, ReplacementRule) {
  const struct {
    const char* what;
    int depths[4], ages[4];
    int victim;
  } cases[] = {
      {"shallowest of this search", {10, 4, 6, 8}, {5, 5, 5, 5}, 1},
      {"earliest of equal depths", {10, 4, 4, 4}, {5, 5, 5, 5}, 1},
      {"all equal: slot 0 stays", {6, 6, 6, 6}, {5, 5, 5, 5}, 0},
      {"an earlier search before a shallower entry", {2, 2, 20, 2}, {5, 5, 4, 5}, 2},
      {"shallowest of the earlier searches", {2, 30, 20, 2}, {5, 3, 4, 5}, 2},
      {"slot 0 when it alone is old", {40, 2, 2, 2}, {4, 5, 5, 5}, 0},
  };
  for (const auto& c : cases) {
    TTClear(TTBuckets);
    for (int i = 0; i < 4; i++) Store(KeyOf(i), c.depths[i], c.ages[i]);
    for (int i = 0; i < 4; i++) ASSERT_EQ(SlotOf(KeyOf(i)), i) << c.what;
    Store(KeyOf(9), 12, 5, 0);
    EXPECT_EQ(SlotOf(KeyOf(9)), c.victim) << c.what;
    EXPECT_EQ(SlotOf(KeyOf(c.victim)), -1) << c.what;
    // A new position's store with no move leaves no move behind.
    EXPECT_EQ(TTRead(Probe(KeyOf(9))).MoveWord, 0u) << c.what;
  }
}

TEST_F(TransTableTest, SamePositionIsOverwrittenAndKeepsItsMove) {
  for (int i = 0; i < 4; i++) Store(KeyOf(i), 30, 5, Move(0x100 + i));
  Store(KeyOf(2), 2, 5, 0, -40);  // shallower, and without a move
  const TTData e = TTRead(Probe(KeyOf(2)));
  EXPECT_EQ(SlotOf(KeyOf(2)), 2);
  EXPECT_EQ(e.Depth, 2);
  EXPECT_EQ(e.Score, -40);
  EXPECT_EQ(e.MoveWord, 0x102u);
  Store(KeyOf(2), 4, 5, 0x555);
  EXPECT_EQ(TTRead(Probe(KeyOf(2))).MoveWord, 0x555u);
}

TEST_F(TransTableTest, ExcludedSearchesHaveTheirOwnEntries) {
  board.Key = KeyOf(0);
  TTStore(board, 50, 8, BoundExact, 0x77, 1, true, 0, 0);
  EXPECT_EQ(Probe(KeyOf(0), false), -1);
  const i32 excluded = Probe(KeyOf(0), true);
  ASSERT_GE(excluded, 0);
  EXPECT_EQ(TTKey(excluded), KeyOf(0) ^ ExclusionCode);
  TTStore(board, -50, 8, BoundExact, 0x99, 1, false, 0, 0);
  const i32 normal = Probe(KeyOf(0), false);
  ASSERT_GE(normal, 0);
  EXPECT_NE(normal, excluded);
  EXPECT_EQ(TTRead(Probe(KeyOf(0), true)).Score, 50);
  EXPECT_EQ(TTRead(normal).Score, -50);
}

TEST_F(TransTableTest, RefreshKeepsKeyMoveAndScore) {
  Store(KeyOf(1), 10, 3, 0x321, 123);
  const i32 index = Probe(KeyOf(1));
  TTRefresh(TTRead(index), BoundUpper, 10, -77, 8, 200);
  const TTData e = TTRead(index);
  EXPECT_EQ(TTKey(index), KeyOf(1));
  EXPECT_EQ(e.MoveWord, 0x321u);
  EXPECT_EQ(e.Score, 123);
  EXPECT_EQ(e.Bound, BoundUpper);
  EXPECT_EQ(e.Age, 8);
  EXPECT_EQ(e.Eval, -77);
  EXPECT_EQ(e.Danger, 200);
}

TEST_F(TransTableTest, AgeRunsThroughThirtyOneValues) {
  EXPECT_EQ(TTCurrentAge(), 0);
  for (int expected : {1, 2, 3}) {
    TTNewSearch();
    EXPECT_EQ(TTCurrentAge(), expected);
  }
  while (TTCurrentAge() != 30) TTNewSearch();
  TTNewSearch();
  EXPECT_EQ(TTCurrentAge(), 0);
  TTNewSearch();
  TTClear(TTBuckets);
  EXPECT_EQ(TTCurrentAge(), 0);
}

TEST_F(TransTableTest, ClearEmptiesEverySlot) {
  for (int i = 0; i < 4; i++) Store(KeyOf(i), 3, 1);
  Store(~base, 3, 1);
  TTClear(TTBuckets);
  for (int i = 0; i < 4; i++) EXPECT_EQ(Probe(KeyOf(i)), -1);
  EXPECT_EQ(Probe(~base), -1);
}

TEST_F(TransTableTest, SizesAreClampedToTheHashRange) {
  const struct {
    i64 asked, got;
  } cases[] = {{0, 131072},        {-16384, 131072},        {1, 131072},
               {131072, 131072},   {100 * 16384, 1638400},  {1 << 20, 1 << 20},
               {8388608, 8388608}, {HashMaxMiB << 14, HashMaxMiB << 14}, {i64(1) << 40, HashMaxMiB << 14},
               {INT64_MIN, 131072}};
  for (const auto& c : cases) EXPECT_EQ(TTClampBuckets(c.asked), c.got) << c.asked;
  for (i64 asked : {i64(0), i64(100) * 16384, i64(DefaultBuckets)}) {
    TTResize(asked);
    EXPECT_EQ(i64(TTBuckets), TTClampBuckets(asked));
  }
}

TEST_F(TransTableTest, BucketIndexCoversTheWholeTable) {
  for (u64 key : {u64(0), u64(0xFFFFF), u64(0x123456789ULL), ~u64(0)})
    EXPECT_EQ(TTBucket(key), u32(key & 0xFFFFF)) << key;
  // A size that is no power of two still reaches its first and last buckets
  // and never one beyond.
  TTResize(100 * 16384);
  EXPECT_EQ(TTBucket(0), 0u);
  EXPECT_EQ(TTBucket(0xFFFFFFFFULL), TTBuckets - 1);
  u64 x = 88172645463325252ULL;
  for (int i = 0; i < 100000; i++) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    ASSERT_LT(TTBucket(x), TTBuckets);
  }
  Store(0xFFFFFFFFFFFFFFFFULL, 6, 1, 0x42);
  EXPECT_EQ(TTRead(Probe(0xFFFFFFFFFFFFFFFFULL)).MoveWord, 0x42u);
}

// An entry keeps only the key bits its bucket does not fix; every pair of
// distinct keys that meet in one bucket must still be told apart, and the
// full key must come back, for power-of-two tables and for the others.
TEST_F(TransTableTest, CompactKeysTellApartTheKeysOfABucket) {
  const u64 edgeKeys[] = {1, 5, 0x1FF, 0x200, 0x7FFFFF, 0x800000, 0xFFFFFFFFULL, u64(1) << 32, ~u64(0),
                          0x8000000000000000ULL};
  // The smallest table that is no power of two has the longest run of low
  // key words per bucket.
  for (i64 size : {i64(DefaultBuckets), i64(100) * 16384, i64(131072), i64(131072 + 16384)}) {
    TTResize(size);
    const auto clearBucket = [](u64 key) {
      for (int i = 0; i < 4; i++) TransTable[4 * TTBucket(key) + i] = Tentry{};
    };
    u64 x = 0x9E3779B97F4A7C15ULL;
    for (int n = 0; n < 400; n++) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      const u64 key = n < int(std::size(edgeKeys)) ? edgeKeys[n] : x;
      clearBucket(key);
      Store(key, 10, 1, 0x123);
      const i32 index = Probe(key);
      ASSERT_GE(index, 0) << size << " " << key;
      ASSERT_EQ(TTKey(index), key) << size << " " << key;
      for (int bit = 0; bit < 64; bit++) {
        const u64 other = key ^ (u64(1) << bit);
        // Key 0 is the empty mark and finds any empty slot.
        if (other == 0 || TTBucket(other) != TTBucket(key)) continue;
        ASSERT_EQ(Probe(other), -1) << size << " " << key << " bit " << bit;
        // The other key takes the next slot, and both stay found.
        Store(other, 10, 1, 0x456);
        ASSERT_EQ(Probe(other), index + 1) << size << " " << key << " bit " << bit;
        ASSERT_EQ(TTKey(index + 1), other);
        ASSERT_EQ(Probe(key), index);
        TransTable[index + 1] = Tentry{};
      }
    }
    // A key whose kept bits are all zero still fills its slot.
    const u64 low = 5, partner = low + (u64(1) << 40);
    ASSERT_EQ(TTBucket(low), TTBucket(partner));
    clearBucket(low);
    Store(low, 10, 1);
    Store(partner, 10, 1);
    EXPECT_EQ(SlotOf(low), 0) << size;
    EXPECT_EQ(SlotOf(partner), 1) << size;
  }
}

TEST(MateScores, AreStoredRelativeToTheNode) {
  EXPECT_EQ(ScoreToTT(32000 - 5, 3), 32000 - 2);
  EXPECT_EQ(ScoreFromTT(32000 - 2, 7), 32000 - 9);
  const struct {
    int s, ply, stored;
  } cases[] = {{MateThreshold, 4, MateThreshold + 4},
               {-MateThreshold, 4, -MateThreshold - 4},
               {-(32000 - 6), 2, -(32000 - 4)},
               {0, 9, 0},
               // Tablebase wins and losses move with the ply like mates; the
               // scores just below their band are plain scores.
               {TbWinIn(5), 3, TbWinIn(2)},
               {TbLossIn(MaxPly), MaxPly, -TbWinScore},
               {TbWinThreshold, 4, TbWinThreshold + 4},
               {TbWinThreshold - 1, 4, TbWinThreshold - 1},
               {-TbWinThreshold + 1, 4, -TbWinThreshold + 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ScoreToTT(c.s, c.ply), c.stored) << c.s;
    EXPECT_EQ(ScoreFromTT(c.stored, c.ply), c.s) << c.s;
  }
}

}  // namespace
