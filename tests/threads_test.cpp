// Several search threads in one process: the table shared without locks,
// the helpers' searches beside the main one, and the pool grown and shrunk
// between searches. The ThreadSanitizer build runs these to find races.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "board/move.h"
#include "movegen/legalmoves.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/engine_options.h"
#include "store/tt.h"
#include "test_threads.h"

namespace {

const u32 DefaultBuckets = u32(TEngineOptions().Hash) << BucketsPerMiBShift;

struct TableWords : testing::Test {
  TBoard board;
  void SetUp() override {
    if (TTBuckets != DefaultBuckets) TTResize(DefaultBuckets);
    TTClear(TTBuckets);
    ASSERT_TRUE(SetPosition(StartFen, board));
  }
  i32 Slot(u64 key) {
    board.Key = key;
    TTData found;
    return TTProbe(board, false, found) ? found.Slot : -1;
  }
};

// An entry whose two words come from two different stores, as two threads
// writing one slot at once can leave it, is no hit for either key; the
// pair written together is a hit with everything it held.
TEST_F(TableWords, ATornEntryIsNoHit) {
  const u64 a = 0x0123456789A5BCDEULL, b = a + (u64(1) << 20);  // one bucket
  board.Key = a;
  TTStore(board, 111, 10, BoundExact, 0x1234, 3, false, 40, 17);
  const i32 slot = Slot(a);
  ASSERT_GE(slot, 0);
  const Tentry fromA = TransTable[slot];
  TransTable[slot] = Tentry{};
  board.Key = b;
  TTStore(board, -222, 12, BoundLower, 0x4321, 3, false, -50, 99);
  ASSERT_EQ(Slot(b), slot);
  const Tentry fromB = TransTable[slot];

  TransTable[slot] = Tentry{fromA.Check, fromB.Data};
  EXPECT_EQ(Slot(a), -1);
  EXPECT_EQ(Slot(b), -1);
  TransTable[slot] = Tentry{fromB.Check, fromA.Data};
  EXPECT_EQ(Slot(a), -1);
  EXPECT_EQ(Slot(b), -1);

  // A store of the same key whose data differs in one byte only (the
  // danger value rides in the first word, the rest in the second).
  board.Key = a;
  TransTable[slot] = fromA;
  TTStore(board, 111, 10, BoundExact, 0x1234, 3, false, 41, 17);
  const Tentry again = TransTable[slot];
  TransTable[slot] = Tentry{fromA.Check, again.Data};
  EXPECT_EQ(Slot(a), -1);

  TransTable[slot] = fromA;
  board.Key = a;
  TTData found;
  ASSERT_TRUE(TTProbe(board, false, found));
  EXPECT_EQ(found.Score, 111);
  EXPECT_EQ(found.Depth, 10);
  EXPECT_EQ(found.Bound, BoundExact);
  EXPECT_EQ(found.MoveWord, 0x1234u);
  EXPECT_EQ(found.Eval, 40);
  EXPECT_EQ(found.Danger, 17);
}

// Writers store keys whose every field is derived from the key into the
// same few buckets while readers probe them: a hit must always carry its
// own key's fields, never a mix of two stores.
TEST_F(TableWords, ConcurrentStoresNeverHandOutAMix) {
  constexpr int Keys = 64;
  auto keyOf = [](int i) { return 0x9E3779B97F4A7C15ULL + (u64(i % 8) << 20) + (u64(i) << 40); };
  auto scoreOf = [](int i) { return 100 + i; };
  std::atomic<bool> done{false}, stored{false};
  std::atomic<int> hits{0}, mixed{0};
  std::vector<std::thread> threads;
  const int workers = TestThreads() < 2 ? 2 : TestThreads();
  // The readers start once a store has been made and read for as long as a
  // writer writes: on a loaded machine a thread may otherwise run its whole
  // loop before another one has started.
  std::atomic<int> writing{(workers + 1) / 2};
  for (int t = 0; t < workers; t++) {
    threads.emplace_back([&, t] {
      TBoard b = board;
      u32 x = 2463534242u + u32(t);
      const bool writer = t % 2 == 0;
      if (!writer)
        while (!stored.load()) std::this_thread::yield();
      for (int n = 0; n < 200000 || (!writer && writing.load() > 0); n++) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        const int i = int(x % Keys);
        b.Key = keyOf(i);
        if (writer) {
          TTStore(b, scoreOf(i), i % 50, BoundLower, Move(0x100 + i), i % 31, false, -scoreOf(i), i);
          if (n == 0) stored = true;
        } else {
          TTData e;
          if (!TTProbe(b, false, e)) continue;
          hits++;
          if (e.Score != scoreOf(i) || e.Depth != i % 50 || e.MoveWord != Move(0x100 + i) || e.Eval != -scoreOf(i) ||
              e.Danger != i || e.Age != i % 31)
            mixed++;
        }
      }
      if (writer) writing--;
      done = true;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_TRUE(done);
  EXPECT_GT(hits.load(), 0);
  EXPECT_EQ(mixed.load(), 0);
}

struct PoolSearch : testing::Test {
  void SetUp() override {
    SearchThreads.WaitForHelpers();
    TTClear(TTBuckets);
  }
  void TearDown() override {
    SearchThreads.Resize(1);
  }
};

// With helpers the fixed-depth search still finishes the main worker's
// iterations and answers a legal move with a legal continuation, whether
// the move comes from the main worker or a deeper helper.
TEST_F(PoolSearch, HelpersSearchBesideTheMainWorker) {
  const int threads = TestThreads();
  ASSERT_EQ(SearchThreads.Resize(threads), threads);
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
  };
  TWorker& w = SearchThreads.Main();
  for (const char* fen : fens) {
    ASSERT_TRUE(SetPosition(fen, w.Board));
    Think(w, 9, true);
    EXPECT_GE(w.Report.Iterations, 9) << fen;
    ASSERT_GE(w.Best.Count, 1) << fen;
    EXPECT_TRUE(IsLegalMove(w.Board, w.Best.Moves[1])) << fen;
    // The answer does not wait for the helpers; they end soon after it.
    SearchThreads.WaitForHelpers();
    u64 helperNodes = 0;
    for (int i = 1; i < SearchThreads.Count(); i++) helperNodes += SearchThreads.Worker(i).Nodes;
    EXPECT_GT(helperNodes, 0u) << fen;
    EXPECT_GE(w.SearchNodes, w.Nodes) << fen;
    EXPECT_LE(w.SearchNodes, w.Nodes + helperNodes) << fen;
  }
  // The mate is found whoever finds it first.
  ASSERT_TRUE(SetPosition(fens[2], w.Board));
  Think(w, 5, true);
  EXPECT_EQ(MoveToText(w.Best.Moves[1]), "d1d8");
  EXPECT_EQ(w.Report.Score, MateScore - 2);
}

// Growing and shrinking the pool between searches, with the table resized
// in between, leaves every count working.
TEST_F(PoolSearch, ThreadsAndHashChangeBetweenSearches) {
  TWorker& w = SearchThreads.Main();
  const int most = TestThreads();
  for (int count : {2, 1, most, 3, most, 1, 2}) {
    ASSERT_EQ(SearchThreads.Resize(count), count);
    EXPECT_EQ(SearchThreads.Count(), count);
    SearchThreads.WaitForHelpers();
    TTResize(i64(count % 2 == 0 ? 8 : 16) << BucketsPerMiBShift);
    ASSERT_TRUE(SetPosition(StartFen, w.Board));
    Think(w, 6, true);
    ASSERT_GE(w.Best.Count, 1);
    EXPECT_TRUE(IsLegalMove(w.Board, w.Best.Moves[1])) << count;
  }
  // Out-of-range counts are pulled into the option's range.
  EXPECT_EQ(SearchThreads.Resize(0), 1);
  TTResize(DefaultBuckets);
}

}  // namespace
