// The main search and the root: mates, draws, table answers, the excluded
// move, Stop, the root list and its node counts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "board/attacks.h"
#include "board_checks.h"
#include "board/move.h"
#include "io/console.h"
#include "search/info.h"
#include "engine/uci.h"
#include "eval/evaluation.h"
#include "search/search.h"
#include "tree/selectivity.h"
#include "store/tt.h"

namespace {

struct Search : testing::Test {
  // The search's own record: its position, history and line.
  static inline TWorker worker;
  TBoard& board = worker.Board;
  THistory& history = worker.History;
  TPvLine& line = worker.Best;

  void SetUp() override {
    TTClear(TTBuckets);
    ClearHistory(history);
    worker.Shared->Stop = false;
    worker.PollCountdown = 1 << 30;
    worker.Nodes = 0;
    line.Count = 0;
  }
  void Set(const std::string& fen) { ASSERT_TRUE(SetPosition(fen, board)) << fen; }
  int Node(int alpha, int beta, int depth, int ply = 2, Move excluded = 0) {
    worker.Nodes = 0;
    // The singular test searches without a null move, as here when a move
    // is excluded.
    SetPly(worker, ply, excluded == 0, excluded, false, 0, 0);
    TPvLine variation;
    const int score = AlphaBeta(worker, alpha, beta, depth, ply, variation);
    line = variation;
    return score;
  }
  std::optional<TTData> Entry() {
    TTData e;
    if (!TTProbe(board, false, e)) return std::nullopt;
    return e;
  }
};

// A clock with nothing left: the first poll, after the chosen number of
// nodes, stops the search.
struct StopAfter {
  TSearchPlan plan;
  explicit StopAfter(int nodes) {
    plan.FixedDepth = false;
    plan.StartTime = TickCount();
    TWorker& w = Search::worker;
    w.Plan = &plan;
    w.Clock = TClock();
    w.Clock.Budget = 0;
    w.InFirstIteration = false;
    w.PollCountdown = nodes;
  }
  ~StopAfter() {
    Search::worker.Plan = &FixedDepthPlan;
    Search::worker.Shared->Stop = false;
  }
};

TEST_F(Search, MatesAreFoundWithTheirDistance) {
  struct Case {
    const char* what;
    const char* fen;
    int iterations;
    int score;
    const char* text;
    const char* best;
  };
  const Case cases[] = {
      {"mate in 1", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, MateScore - 2, " score mate 1", "d1d8"},
      {"mate in 2", "7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 5, MateScore - 4, " score mate 2", "f6f7"},
      {"mate in 3, black", "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 7, MateScore - 6,
       " score mate 3", "f8c5"},
      {"mated in 1", "k7/8/1K6/8/8/8/8/7R b - - 0 1", 4, 3 - MateScore, " score mate -1", "a8b8"},
      {"mated in 2", "5k2/8/5K2/8/8/8/8/7R b - - 0 1", 6, 5 - MateScore, " score mate -2", nullptr},
  };
  for (const Case& c : cases) {
    SetUp();
    Set(c.fen);
    Think(worker, c.iterations, true);
    EXPECT_EQ(worker.Report.Iterations, c.iterations) << c.what;
    EXPECT_EQ(worker.Report.Score, c.score) << c.what;
    EXPECT_EQ(ScoreText(worker.Report.Score), c.text) << c.what;
    ASSERT_GE(line.Count, 1) << c.what;
    if (c.best != nullptr) {
      EXPECT_EQ(MoveToText(line.Moves[1]), c.best) << c.what;
    }
  }
}

TEST_F(Search, StalemateAndRepetitionScoreZero) {
  Set("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(Node(-100, 100, 6), 0);
  EXPECT_EQ(line.Count, 0);

  Set(StartFen);
  ApplyMoves(board, "g1f3 g8f6 f3g1 f6g8");
  EXPECT_EQ(Node(-100, 100, 8), 0);
  EXPECT_EQ(worker.Nodes, 1u);
}

TEST_F(Search, MatedNodeScoresItsPly) {
  Set("3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1");
  EXPECT_EQ(Node(-MateScore, MateScore, 6, 4), 4 - MateScore);
  // No node is searched from ply 63 on, so killers and lines stay in bounds.
  EXPECT_EQ(Node(-MateScore, MateScore, 6, 63), 0);
}

TEST_F(Search, DeepPliesStayInsideTheTables) {
  Set("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  for (int ply = 56; ply <= 62; ply += 3) {
    SetUp();
    Node(-MateScore, MateScore, 16, ply);
    EXPECT_LE(line.Count, MaxPly - ply) << ply;
  }
}

TEST_F(Search, TableAnswersNullWindowsButPvNodesOnlyWhenExact) {
  Set("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  const Move m = TextToMove("f1b5", board);
  TTStore(board, 50, 8, BoundLower, m, TTCurrentAge(), false, -MateScore, 0);
  EXPECT_EQ(Node(9, 10, 8), 50);
  EXPECT_EQ(worker.Nodes, 1u);
  ASSERT_EQ(line.Count, 1);
  EXPECT_EQ(line.Moves[1], m);
  // A quiet move that answers with a cut becomes the ply's first killer.
  EXPECT_EQ(history.Killers[2][1], m);
  // The used entry joins the current search and gains an evaluation.
  const std::optional<TTData> e = Entry();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->Age, TTCurrentAge());
  i32 danger = 0;
  EXPECT_EQ(e->Eval, Evaluate(board, danger));

  Node(-5, 10, 8);
  EXPECT_GT(worker.Nodes, 1u);

  TTClear(TTBuckets);
  TTStore(board, 50, 8, BoundExact, 0, TTCurrentAge(), false, -MateScore, 0);
  EXPECT_EQ(Node(-5, 10, 8), 50);
  EXPECT_EQ(line.Count, 0);
  Node(-5, 10, 10);  // the entry is too shallow for this node
  EXPECT_GT(worker.Nodes, 1u);
}

TEST_F(Search, StaticMarginsCutShallowNodesUnlessAPawnIsAboutToPromote) {
  struct Case {
    const char* what;
    const char* fen;
    int evaluation, beta, depth;
    bool cut;
  };
  const Case cases[] = {
      // Depth 2: too shallow for the null move itself.
      {"static null move", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1000, 100, 2, true},
      {"static null move, white pawn on the 7th", "4k3/P7/8/8/8/8/8/R3K3 w - - 0 1", 1000, 100, 2, false},
      {"razoring", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", -1000, 0, 3, true},
      {"razoring, black pawn on the 2nd", "4k3/8/8/8/8/8/p7/R3K3 b - - 0 1", -1000, 0, 3, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Set(c.fen);
    // The node sees the chosen evaluation through its table entry.
    TTStore(board, 0, -64, BoundNone, 0, TTCurrentAge(), false, c.evaluation, 0);
    const int score = Node(c.beta - 1, c.beta, c.depth);
    const std::optional<TTData> e = Entry();
    ASSERT_TRUE(e.has_value()) << c.what;
    // A rule that cuts returns before the node stores a result of its depth
    // (razoring leaves only its quiescence entry).
    EXPECT_EQ(e->Depth < c.depth, c.cut) << c.what;
    if (c.cut && c.evaluation > c.beta) {
      EXPECT_EQ(score, c.evaluation - FutilityMargin[c.depth]) << c.what;
    }
  }
}

TEST_F(Search, PrunedKingMovesAreStillTestedForLegality) {
  struct Case {
    const char* what;
    const char* fen;
    int score;
  };
  // Far below beta at depth 10 every king move is dropped by futility; the
  // futility value counts only if one of them was legal.
  const Case cases[] = {
      {"stalemate: every skipped king move was illegal", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", 0},
      // -1000 + FutilityMargin[8] - 2 for the one legal move
      {"one legal king move, pruned", "k7/8/8/1Q6/8/8/8/7K b - - 0 1", -702},
  };
  for (const Case& c : cases) {
    SetUp();
    Set(c.fen);
    TTStore(board, 0, -64, BoundNone, 0, TTCurrentAge(), false, -1000, 0);
    EXPECT_EQ(Node(-1, 0, 10), c.score) << c.what;
  }
}

TEST_F(Search, EverySearchLeavesTheBoardAsItFoundIt) {
  // En passant squares (the null move clears and restores them), castling
  // rights, checks, promotions and a repetition in the key history.
  const char* const fens[] = {
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  struct Window {
    int alpha, beta, depth;
  };
  // Far above beta the null move is tried at the node itself.
  const Window windows[] = {{-301, -300, 12}, {-MateScore, MateScore, 8}, {99, 100, 25}};
  for (const char* fen : fens) {
    Set(fen);
    const TBoard before = board;
    for (const Window& w : windows) {
      SetUp();
      Node(w.alpha, w.beta, w.depth);
      EXPECT_TRUE(SameBoard(board, before)) << fen << " depth " << w.depth;
      EXPECT_TRUE(BoardConsistent(board)) << fen;
      Quiesce(worker, w.alpha, w.beta, 0, 2, line);
      EXPECT_TRUE(SameBoard(board, before)) << fen << " quiescence";
    }
  }
}

TEST_F(Search, ExcludedSearchesKeepTheirOwnEntries) {
  Set("k7/8/1K6/8/8/8/8/7R b - - 0 1");
  const Move only = TextToMove("a8b8", board);
  // The excluded move was the only one: the singular test sees alpha. The
  // window lies far below the evaluation, out of reach of razoring.
  EXPECT_EQ(Node(-20000, -19999, 4, 2, only), -20000);
  EXPECT_FALSE(Entry().has_value());
  EXPECT_EQ(Node(-MateScore, MateScore, 4, 2), 4 - MateScore);
  EXPECT_TRUE(Entry().has_value());
}

TEST_F(Search, StopStoresNothingAtTheInterruptedNode) {
  Set(StartFen);
  {
    StopAfter stop(40);
    Node(-MateScore, MateScore, 10);
    EXPECT_TRUE(worker.Stopped());
    const std::optional<TTData> e = Entry();
    // Only the evaluation stored before the moves.
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->Bound, BoundNone);
    EXPECT_EQ(e->Depth, -64);
  }
  Node(-MateScore, MateScore, 4);
  const std::optional<TTData> e = Entry();
  ASSERT_TRUE(e.has_value());
  EXPECT_NE(e->Bound, BoundNone);
  EXPECT_EQ(e->Depth, 4);
}

TEST_F(Search, StoppedRootSearchKeepsThePreviousLine) {
  Set(StartFen);
  TRootMoves root;
  BuildRootMoves(board, root);

  TPvLine best;
  best.Count = 2;
  best.Moves[1] = TextToMove("e2e4", board);
  best.Moves[2] = MakeMoveWord(52, 36);  // e7e5
  worker.Shared->Stop = true;
  EXPECT_EQ(RootSearch(worker, -MateScore, MateScore, 4, root, best, true), -MateScore);
  EXPECT_EQ(best.Count, 2);
  EXPECT_EQ(MoveToText(best.Moves[1]), "e2e4");
  EXPECT_EQ(MoveToText(best.Moves[2]), "e7e5");
  worker.Shared->Stop = false;

  RootSearch(worker, -MateScore, MateScore, 2, root, best, true);
  const TPvLine finished = best;
  ASSERT_GE(finished.Count, 1);
  {
    // Stopped inside the first root move of a deeper iteration.
    StopAfter stop(30);
    RootSearch(worker, -MateScore, MateScore, 10, root, best, true);
    EXPECT_TRUE(worker.Stopped());
  }
  ASSERT_EQ(best.Count, finished.Count);
  for (int i = 1; i <= best.Count; i++) EXPECT_EQ(best.Moves[i], finished.Moves[i]);
}

TEST_F(Search, RootListHoldsTheLegalMovesScoredForTheOpponent) {
  struct Case {
    const char* fen;
    int count;
  };
  const Case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
      {"rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3", 6},  // in check
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},                                 // stalemate
  };
  for (const Case& c : cases) {
    Set(c.fen);
    const u64 key = board.Key;
    TRootMoves root;
    BuildRootMoves(board, root);
    EXPECT_EQ(root.Count, c.count) << c.fen;
    EXPECT_EQ(board.Key, key);
    for (int i = 1; i <= root.Count; i++) {
      TUndo undo;
      SaveState(board, undo);
      const int side = board.SideToMove;
      MakeMove(side, root.Moves[i].MoveWord, board, undo);
      board.InCheck = IsAttacked(side, board.KingSq[side ^ 1], board);
      i32 danger = 0;
      EXPECT_EQ(root.Moves[i].Order, Evaluate(board, danger)) << c.fen << " " << MoveToText(root.Moves[i].MoveWord);
      UnmakeMove(board.SideToMove ^ 1, board, undo);
    }
  }
}

TEST_F(Search, RootMovesAreOrderedByTheEffortTheyCost) {
  Set(StartFen);
  TRootMoves root;
  BuildRootMoves(board, root);
  TPvLine best;
  best.Count = 0;
  worker.Nodes = 0;
  RootSearch(worker, -MateScore, MateScore, 6, root, best, true);
  i64 spent = 0;
  for (int i = 1; i <= root.Count; i++) {
    spent += i64(root.Moves[i].Effort);
    EXPECT_EQ(root.Moves[i].Order, i32(root.Moves[i].Effort));
  }
  EXPECT_EQ(spent, i64(worker.Nodes));

  ASSERT_GE(best.Count, 1);
  const Move previousBest = best.Moves[1];
  MarkRootBest(root, previousBest);
  int marked = 0;
  for (int i = 1; i <= root.Count; i++)
    if (root.Moves[i].Order == RootBestOrder) marked++;
  EXPECT_EQ(marked, 1);
  RootSearch(worker, -MateScore, MateScore, 2, root, best, true);
  EXPECT_EQ(root.Moves[1].MoveWord, previousBest);
}

}  // namespace
