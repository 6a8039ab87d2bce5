// The quiescence search: stand pat, delta pruning, checks at the first
// level, evasions and the table.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/move.h"
#include "search/search.h"
#include "store/tt.h"

namespace {

// Runs Quiesce directly on small positions and checks its score, node count, line and table entry.
// The worker is static, so its board and the global table outlive a test; SetUp empties the table
// and resets the stop flag, poll countdown and node count. A test sets the position first, then
// plants a table entry, then searches, because StoreEvaluation and Entry both work on the position
// the board holds at that moment.
struct Quiescence : testing::Test {
  static inline TWorker worker;
  TBoard& board = worker.Board;
  TPvLine line;

  void SetUp() override {
    TTClear(TTBuckets);
    worker.Shared->Stop = false;
    // Nodes count this down to the next clock poll; a start of about a billion keeps these tiny
    // searches from reaching one.
    worker.PollCountdown = 1 << 30;
    worker.Nodes = 0;
  }
  void Set(const std::string& fen) { ASSERT_TRUE(SetPosition(fen, board)) << fen; }
  // An evaluation-only entry makes the node stand pat on a chosen value.
  void StoreEvaluation(int evaluation) {
    // With BoundNone the stored score of 0 claims nothing, so the node can take only the
    // evaluation from this entry.
    TTStore(board, 0, -64, BoundNone, 0, TTCurrentAge(), false, evaluation, 0);
  }
  int Search(int alpha, int beta, int qdepth = 0, int ply = 1) {
    // Reset per call, so a count of 1 means that this call searched no move.
    worker.Nodes = 0;
    return Quiesce(worker, alpha, beta, qdepth, ply, line);
  }
  std::optional<TTData> Entry() {
    TTData e;
    if (!TTProbe(board, false, e)) return std::nullopt;
    return e;
  }
};

TEST_F(Quiescence, DeltaPruningSkipsCapturesThatCannotReachBeta) {
  struct Case {
    const char* what;
    const char* fen;
    int beta;
    bool prunedAll;  // nothing was searched: the node counted itself only
    int score;       // expected when everything was pruned
  };
  const Case cases[] = {
      {"pawn capture: 0 + 80 + 120 = 200 < 250", "4k3/8/8/3p4/8/8/8/2BRK3 w - - 0 1", 250, true, 200},
      {"en passant counts a pawn", "4k3/2p5/8/3pP3/8/8/8/1NB1K3 w - d6 0 1", 250, true, 200},
      {"beta within reach of the capture", "4k3/8/8/3p4/8/8/8/2BRK3 w - - 0 1", 150, false, 0},
      {"king and one piece: no delta pruning", "4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1", 250, false, 0},
      {"a checking capture is searched", "4k3/8/5p2/8/6N1/8/8/2B1K3 w - - 0 1", 250, false, 0},
      {"a capture that makes a passed pawn is searched", "4k3/8/8/3p4/4P3/8/8/1NB1K3 w - - 0 1", 250, false, 0},
  };
  for (const Case& c : cases) {
    // The cases share one table and one worker, so each starts from a fresh state.
    SetUp();
    Set(c.fen);
    StoreEvaluation(0);
    // The window is one point wide. At beta 250 the pawn capture reaches only 200 and is dropped;
    // at beta 150 the same 200 is enough and it is searched.
    const int score = Search(c.beta - 1, c.beta);
    EXPECT_EQ(worker.Nodes == 1, c.prunedAll) << c.what;
    if (c.prunedAll) {
      // The score is the best value a pruned capture could have reached, 200, and not alpha, 249.
      EXPECT_EQ(score, c.score) << c.what;
    }
  }
}

TEST_F(Quiescence, InCheckThereIsNoStandPatAndNoEvasionIsMate) {
  Set("3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1");
  StoreEvaluation(500);  // would stand pat above any beta below
  EXPECT_EQ(Search(-100, 100, 0, 5), 5 - MateScore);
  // Evasions are generated this far down too, and the mate counts from the ply handed in: 7 here,
  // 5 above.
  EXPECT_EQ(Search(-100, 100, -4, 7), 7 - MateScore);
}

TEST_F(Quiescence, QuietChecksOnlyAtTheFirstLevel) {
  Set("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  // The rook mates at ply 2, which is worth 2 - MateScore to the mated side and MateScore - 2 one
  // level up.
  EXPECT_EQ(Search(-MateScore, MateScore, 0), MateScore - 2);
  EXPECT_EQ(line.Count, 1);
  EXPECT_EQ(MoveToText(line.Moves[1]), "d1d8");
  // Without this, the mate just found could answer the next search from the table.
  TTClear(TTBuckets);
  EXPECT_LT(Search(-MateScore, MateScore, -2), MateThreshold);
}

TEST_F(Quiescence, NoSearchAtPly63) {
  Set("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  EXPECT_EQ(Search(-MateScore, MateScore, 0, 63), 0);
  EXPECT_EQ(line.Count, 0);
  // From ply 61 the mated position lies at ply 62 and is still searched.
  EXPECT_EQ(Search(-MateScore, MateScore, 0, 61), MateScore - 62);
}

TEST_F(Quiescence, StandPatStoresALowerBoundOnlyWithoutATableHit) {
  Set("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  const int standPat = Search(-10, 10);
  EXPECT_GE(standPat, 10);
  EXPECT_EQ(worker.Nodes, 1u);
  std::optional<TTData> e = Entry();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->Bound, BoundLower);
  EXPECT_EQ(e->Depth, -64);
  EXPECT_EQ(e->Score, standPat);

  TTClear(TTBuckets);
  StoreEvaluation(500);
  EXPECT_EQ(Search(-10, 10), 500);
  e = Entry();
  ASSERT_TRUE(e.has_value());
  // A store would have turned this into BoundLower, as in the first half of the test.
  EXPECT_EQ(e->Bound, BoundNone);
}

TEST_F(Quiescence, PvNodesTakeOnlyExactTableAnswers) {
  Set("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  const Move m = TextToMove("d1d7", board);
  TTStore(board, 300, 0, BoundLower, m, TTCurrentAge(), false, -MateScore, 0);
  // At least 300 already settles a window ending at 10, and the table move becomes the line.
  EXPECT_EQ(Search(9, 10), 300);
  EXPECT_EQ(line.Count, 1);
  EXPECT_EQ(line.Moves[1], m);
  // The same entry meets an open window here, where a lower bound does not fix the score.
  EXPECT_NE(Search(-10, 10), 300);

  TTClear(TTBuckets);
  TTStore(board, 300, 0, BoundExact, 0, TTCurrentAge(), false, -MateScore, 0);
  EXPECT_EQ(Search(-10, 400), 300);
  EXPECT_EQ(line.Count, 0);
  // A level below the checks needs depth -2 only; a stored -2 does not
  // answer a first-level node.
  TTClear(TTBuckets);
  TTStore(board, 300, -2, BoundExact, 0, TTCurrentAge(), false, -MateScore, 0);
  EXPECT_EQ(Search(-10, 400, -2), 300);
  EXPECT_NE(Search(-10, 400, 0), 300);
}

TEST(PassedPawnPush, PawnWithNoEnemyPawnAheadOnItsOrAdjacentFiles) {
  struct Case {
    const char* fen;
    const char* move;
    bool passed;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2a4", true},
      {"4k3/1p6/8/8/8/8/P7/4K3 w - - 0 1", "a2a4", false},
      {"4k3/p7/8/8/8/8/1P6/4K3 w - - 0 1", "b2b3", false},
      {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", "a1b1", false},  // not a pawn
      {"4k3/6p1/8/8/8/8/P7/4K3 b - - 0 1", "g7g5", true},
      {"4k3/6p1/8/8/8/8/5P2/4K3 b - - 0 1", "g7g5", false},
  };
  for (const Case& c : cases) {
    TBoard board;
    ASSERT_TRUE(SetPosition(c.fen, board)) << c.fen;
    const Move m = TextToMove(c.move, board);
    // Move 0 means the text matched no move; without this check a typing error could pass as a
    // push that is not passed.
    ASSERT_NE(m, 0u);
    EXPECT_EQ(IsPassedPawnPush(board, m), c.passed) << c.fen << " " << c.move;
  }
}

}  // namespace
