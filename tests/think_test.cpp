// Iterative deepening: the clock rules between iterations, the info lines,
// the root reports and the hand-over of the best line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "board/move.h"
#include "movegen/legalmoves.h"
#include "io/console.h"
#include "engine/uci.h"
#include "search/info.h"
#include "search/plan.h"
#include "search/search.h"
#include "search/threads.h"
#include "store/tt.h"
#include "text_checks.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

struct TInfo {
  int Depth = -1;
  unsigned long Nodes = 0;
  std::string FirstMove;
};

TInfo ParseInfo(const std::string& line) {
  const TInfoLine parsed = ParseInfoLine(line);
  TInfo info;
  if (parsed.Depth < 0) return info;
  info.Depth = parsed.Depth;
  info.Nodes = parsed.Nodes;
  info.FirstMove = parsed.Pv[0];
  return info;
}

TEST(ThinkRules, ScoreTextTurnsAtTheMateThreshold) {
  const std::pair<int, const char*> cases[] = {
      {MateScore - 2, " score mate 1"},  {MateScore - 4, " score mate 2"},   {MateScore - 5, " score mate 2"},
      {3 - MateScore, " score mate -1"}, {5 - MateScore, " score mate -2"},  {MateThreshold, " score cp 31872"},
      {-MateThreshold, " score cp -31872"}, {MateThreshold + 1, " score mate 63"}, {0, " score cp 0"},
      {-35, " score cp -35"},
  };
  for (const auto& [score, text] : cases) EXPECT_EQ(ScoreText(score), text) << score;
}

TEST(ThinkRules, NodesPerSecondDividesFirst) {
  EXPECT_EQ(NodesPerSecond(1234, 0), 0u);
  EXPECT_EQ(NodesPerSecond(1234, 1000), 1000u);
  EXPECT_EQ(NodesPerSecond(999, 1000), 0u);
  EXPECT_EQ(NodesPerSecond(5000, 3), 1666000u);
  EXPECT_EQ(NodesPerSecond(0xFFFFFFFFu, 1), 4294967295000u);
}

TEST(ThinkRules, InfoLineFieldsInOrderWithoutATrailingBlank) {
  TBoard board;
  ASSERT_TRUE(SetPosition(StartFen, board));
  TPvLine line;
  line.Count = 2;
  line.Moves[1] = TextToMove("e2e4", board);
  line.Moves[2] = MakeMoveWord(52, 36);
  line.Moves[3] = TextToMove("d2d4", board);  // beyond Count: not printed
  TInfoFields f;
  f.Depth = 11;
  f.SelDepth = 17;
  f.Score = 17;
  f.Nodes = 1234;
  f.Hashfull = 3;
  f.Time = 1000;
  EXPECT_EQ(InfoLine(f, line),
            "info depth 11 seldepth 17 score cp 17 nodes 1234 nps 1000 hashfull 3 time 1000 pv e2e4 e7e5");
  line.Count = 1;
  f = TInfoFields();
  f.Depth = 3;
  f.SelDepth = 5;
  f.MultiPv = 2;
  f.Score = MateScore - 2;
  f.ShowWdl = true;
  f.Wdl = {1000, 0, 0};
  f.Nodes = 77;
  f.TbHits = 4;
  EXPECT_EQ(InfoLine(f, line),
            "info depth 3 seldepth 5 multipv 2 score mate 1 wdl 1000 0 0 nodes 77 nps 0 hashfull 0 tbhits 4 time 0 pv "
            "e2e4");
  EXPECT_EQ(ParseInfoLine(InfoLine(f, line)).TbHits, 4u);
}

TEST(ThinkRules, WhenTheIterationsStop) {
  // No new iteration after 60 % of the normal allowance.
  EXPECT_TRUE(NormalAllowanceSpent(601, 1000, 1000));
  EXPECT_FALSE(NormalAllowanceSpent(600, 1000, 1000));
  EXPECT_FALSE(NormalAllowanceSpent(900, 1000, 500));  // the larger allowance is in force
  EXPECT_TRUE(NormalAllowanceSpent(1, 0, 0));          // no clock given
  EXPECT_FALSE(NormalAllowanceSpent(0, 0, 0));
}

TEST(ThinkRules, ScoreSwingOfMoreThan40TakesTheLargerAllowance) {
  struct Case {
    int before, previous;
    u32 expected;
  };
  const Case cases[] = {
      {-MateScore, -MateScore, 1000},  // first iteration
      {-MateScore, 25, 5000},          // second iteration: measured against -32000
      {10, 51, 5000},  {10, 50, 1000},  {51, 10, 5000},
      {50, 10, 1000},  {-20, -61, 5000}, {-20, -60, 1000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AllowanceFor(c.before, c.previous, 1000, 5000), c.expected) << c.before << " " << c.previous;
}

TEST(ThinkRules, OnlyUnansweredPonderAndInfiniteSearchesWait) {
  EXPECT_TRUE(MustWaitForGui(PonderAllowance, PonderAllowance));
  EXPECT_TRUE(MustWaitForGui(InfiniteAllowance, InfiniteAllowance));
  EXPECT_FALSE(MustWaitForGui(PonderAllowance, InfiniteAllowance));
  EXPECT_FALSE(MustWaitForGui(2000, 15000));
  EXPECT_FALSE(MustWaitForGui(PonderAllowance, 15000));  // after "ponderhit"
}

TEST(ThinkRules, BestLineAlwaysStartsWithARootMove) {
  TBoard board;
  ASSERT_TRUE(SetPosition(StartFen, board));
  static TRootMoves root;
  BuildRootMoves(board, root);
  const Move e2e4 = TextToMove("e2e4", board), e7e5 = MakeMoveWord(52, 36);
  const Move foreign = MakeMoveWord(12, 44);  // e2e6: no move of this position
  struct Case {
    const char* what;
    int count;
    Move first;
    bool fresh;
    int keptCount;
    Move keptFirst;
  };
  const Case cases[] = {
      {"a line of this search stays", 2, e2e4, true, 2, e2e4},
      {"an old line loses its move to ponder on", 2, e2e4, false, 1, e2e4},
      {"a move of another position gives way", 2, foreign, false, 1, root.Moves[1].MoveWord},
      {"an empty line gets the first root move", 0, 0, false, 1, root.Moves[1].MoveWord},
  };
  for (const Case& c : cases) {
    TPvLine line;
    line.Count = c.count;
    line.Moves[1] = c.first;
    line.Moves[2] = e7e5;
    KeepBestLineInRoot(root, line, c.fresh);
    EXPECT_EQ(line.Count, c.keptCount) << c.what;
    EXPECT_EQ(line.Moves[1], c.keptFirst) << c.what;
  }
}

// The printed line goes on where the tree's stops with the table's moves,
// each checked where it is played, and ends where the game would: here the
// table holds a knight shuffle, which repeats the start position.
TEST(FullLines, FollowTheTableToTheEndOfTheGame) {
  const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  const auto storeShuffle = [&](const char* fen, const char* wrongAt) {
    TTClear(TTBuckets);
    TBoard board;
    SetPosition(fen, board);
    TUndo undo;
    for (const char* text : shuffle) {
      const Move m = TextToMove(text, board);
      // A move of another position (a key collision) where asked.
      TTStore(board, 0, 10, BoundExact, wrongAt == std::string(text) ? TextToMove("e7e5", board) : m,
              TTCurrentAge(), false, 0, 0);
      SaveState(board, undo);
      PlayMove(board, m, undo);
    }
  };
  struct Case {
    const char* what;
    const char* position;     // a position line
    const char* treeLine;     // the tree's moves
    const char* wrongTableAt;  // the shuffle move the table gets wrong
    int maxLength;
    const char* expected;
  };
  const Case cases[] = {
      {"a third time at the start", "position startpos", "", "", 64, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8"},
      {"the game's own repetitions count", "position startpos moves g1f3 g8f6 f3g1 f6g8", "", "", 64,
       "g1f3 g8f6 f3g1 f6g8"},
      {"the tree's part ends at a repetition too", "position startpos moves g1f3 g8f6 f3g1 f6g8",
       "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6", "", 64, "g1f3 g8f6 f3g1 f6g8"},
      {"the fifty-move rule", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 97 60", "", "",
       64, "g1f3 g8f6 f3g1"},
      {"the table's move of another position", "position startpos", "g1f3", "f3g1", 64, "g1f3 g8f6"},
      {"a tree move that is not legal", "position startpos", "g1f3 e2e4 f3g1", "", 64, "g1f3"},
      {"the length bound", "position startpos", "g1f3", "", 5, "g1f3 g8f6 f3g1 f6g8 g1f3"},
  };
  for (const Case& c : cases) {
    storeShuffle(StartFen, c.wrongTableAt);
    TBoard board;
    HandleCommand(c.position, board);
    TPvLine tree;
    tree.Count = 0;
    {
      TBoard played = board;
      std::istringstream in(c.treeLine);
      TUndo undo;
      // Illegal moves are kept as their move words: the line must drop them.
      for (std::string text; in >> text;) {
        const Move m = TextToMove(text, played);
        tree.Moves[++tree.Count] = m;
        if (FindLegalMove(played, text) != 0) {
          SaveState(played, undo);
          PlayMove(played, m, undo);
        }
      }
    }
    const u64 key = board.Key;
    const int history = board.HistoryCount;
    const TPvLine full = FullLine(board, tree, c.maxLength);
    std::string got;
    for (int i = 1; i <= full.Count; i++) {
      if (i > 1) got += ' ';
      got += MoveToText(full.Moves[i]);
    }
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(board.Key, key) << c.what;
    EXPECT_EQ(board.HistoryCount, history) << c.what;
  }
}

struct ThinkRun : testing::Test {
  static inline TWorker worker;
  TBoard& board = worker.Board;
  THistory& history = worker.History;
  TPvLine& line = worker.Best;

  void SetUp() override {
    TTClear(TTBuckets);
    line.Count = 0;
  }
  void Set(const std::string& fen) { ASSERT_TRUE(SetPosition(fen, board)) << fen; }
  std::vector<std::string> Run(int iterations) {
    testing::internal::CaptureStdout();
    Think(worker, iterations);
    return Lines(testing::internal::GetCapturedStdout());
  }
};

// A "go" run as the program runs it: on the search thread, while this
// thread plays the command loop. Once a line of the output starts with
// trigger, the replies are dispatched as lines read during the search.
// Returns the output up to "bestmove".
std::vector<std::string> RunGo(TBoard& board, const std::string& go, const std::string& trigger,
                               const std::vector<std::string>& replies) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  std::fflush(stdout);
  const int saved = dup(1);
  dup2(out[1], 1);
  close(out[1]);
  std::vector<std::string> lines;
  std::mutex lock;
  std::condition_variable seen;
  bool triggered = false;
  std::thread gui([&] {
    FILE* from = fdopen(out[0], "r");
    for (char buffer[8192]; std::fgets(buffer, sizeof buffer, from);) {
      std::string l(buffer);
      if (!l.empty() && l.back() == '\n') l.pop_back();
      std::lock_guard<std::mutex> guard(lock);
      lines.push_back(l);
      if (l.rfind(trigger, 0) == 0) triggered = true;
      seen.notify_all();
    }
    std::fclose(from);
  });
  HandleCommand(go, board);
  {
    std::unique_lock<std::mutex> guard(lock);
    EXPECT_TRUE(seen.wait_for(guard, std::chrono::seconds(60), [&] { return triggered; })) << trigger;
  }
  for (const std::string& r : replies) DuringSearch(r);
  SearchThreads.WaitForSearch();
  dup2(saved, 1);  // drops the last write end: the reader sees the end
  close(saved);
  gui.join();
  return lines;
}

// Every iteration prints its line, with a deepest ply at least the depth's
// own in a quiet position and a share of the table that fills as it goes.
TEST_F(ThinkRun, EveryIterationPrintsItsLine) {
  Set("8/8/4k3/8/8/4K3/4P3/8 w - - 0 1");
  const std::vector<std::string> out = Run(11);
  ASSERT_EQ(out.size(), 11u);
  int lastHashfull = 0;
  for (size_t i = 0; i < out.size(); i++) {
    const TInfoLine info = ParseInfoLine(out[i]);
    ASSERT_EQ(info.Depth, int(i + 1)) << out[i];
    EXPECT_GE(info.SelDepth, info.Depth) << out[i];
    EXPECT_LE(info.SelDepth, MaxPly) << out[i];
    EXPECT_GE(info.Hashfull, lastHashfull) << out[i];
    EXPECT_LE(info.Hashfull, 1000) << out[i];
    lastHashfull = info.Hashfull;
  }
  EXPECT_GT(lastHashfull, 0);
  const TInfo last = ParseInfo(out.back());
  EXPECT_EQ(last.Nodes, worker.SearchNodes);
  EXPECT_EQ(last.FirstMove, MoveToText(line.Moves[1]));
  EXPECT_EQ(worker.Report.Iterations, 11);
}

TEST_F(ThinkRun, RootWithoutALegalMoveReportsDepthZeroAndNoMove) {
  struct Case {
    const char* fen;
    const char* report;
  };
  const Case cases[] = {
      {"3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "info depth 0 score mate 0"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},
  };
  for (const Case& c : cases) {
    Set(c.fen);
    line.Count = 3;  // whatever an earlier search left
    const std::vector<std::string> out = Run(5);
    ASSERT_EQ(out.size(), 1u) << c.fen;
    EXPECT_EQ(out[0], c.report);
    EXPECT_EQ(line.Count, 0);
  }
}

TEST_F(ThinkRun, StopEndsATimedSearchWithTheLastFinishedLine) {
  TBoard position;
  ASSERT_TRUE(SetPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", position));
  // The GUI asks whether the engine is alive and then stops it.
  const std::vector<std::string> out =
      RunGo(position, "go wtime 2000000000 btime 2000000000", "info depth 10 ", {"isready", "stop"});
  TWorker& w = SearchThreads.Main();
  EXPECT_TRUE(w.Stopped());
  EXPECT_GE(w.Report.Iterations, 10);
  EXPECT_LT(w.Report.Iterations, MaxIterations);
  // Every printed line belongs to a finished iteration, but the answer to
  // "isready", which came while the search went on, and the answer.
  int ready = 0;
  ASSERT_FALSE(out.empty());
  for (size_t i = 0; i + 1 < out.size(); i++) {
    if (out[i] == "readyok")
      ready++;
    else
      EXPECT_GT(ParseInfo(out[i]).Depth, 0) << out[i];
  }
  EXPECT_EQ(ready, 1);
  static TRootMoves root;
  BuildRootMoves(position, root);
  ASSERT_EQ(out.back().rfind("bestmove ", 0), 0u) << out.back();
  EXPECT_TRUE(root.Contains(TextToMove(out.back().substr(9, 4), position))) << out.back();
}

// With no time at all the search still finishes its first iteration, whose
// line it hands over, and then stops at its next look at the clock.
TEST_F(ThinkRun, TheClockEndsASearchOnlyAfterItsFirstIteration) {
  Set("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  Think(worker, 1, true);
  const u32 firstIteration = worker.SearchNodes;
  ASSERT_GT(firstIteration, 2u * u32(PollInterval)) << "the first iteration must outlast some polls";
  const TPvLine expected = line;

  // An old line of this position, to show that it is replaced.
  line.Count = 3;
  line.Moves[1] = TextToMove("a2a3", board);
  TTClear(TTBuckets);
  TSearchLimits limits;
  limits.HasClock = true;  // and no time on it
  TSearchPlan plan = PlanFor(limits, board, TEngineOptions(), 1);
  plan.Silent = true;
  EXPECT_EQ(plan.Budget, 0u);
  Think(worker, plan);
  EXPECT_GE(worker.Report.Iterations, 1);
  EXPECT_LE(worker.SearchNodes, firstIteration + u32(PollInterval));
  ASSERT_GE(line.Count, 1);
  EXPECT_EQ(MoveToText(line.Moves[1]), MoveToText(expected.Moves[1]));
}

TEST_F(ThinkRun, InfiniteSearchOutOfIterationsWaitsForTheGui) {
  TBoard position;
  ASSERT_TRUE(SetPosition("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", position));
  // The GUI answers only once the last iteration is reported, so the search
  // must be holding "bestmove" back then; it still answers "isready".
  const std::vector<std::string> out = RunGo(position, "go infinite", "info depth 64 ", {"isready", "stop"});
  EXPECT_EQ(SearchThreads.Main().Report.Iterations, MaxIterations);
  int depth = 0;
  for (const std::string& l : out) {
    if (l.rfind("info depth ", 0) == 0) {
      EXPECT_EQ(ParseInfo(l).Depth, ++depth) << l;
    }
  }
  EXPECT_EQ(depth, MaxIterations);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[out.size() - 2], "readyok");
  EXPECT_EQ(out.back(), "bestmove d1d8");
}

// From its third second on, a search names each root move as it starts it,
// in the form "info currmove M currmovenumber N".
TEST_F(ThinkRun, SearchesPastThreeSecondsAnnounceEachRootMove) {
  Set("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  static TRootMoves root;
  BuildRootMoves(board, root);
  worker.Shared->Stop = false;
  worker.PollCountdown = 1 << 30;
  RootSearch(worker, -MateScore, MateScore, 2, root, line, true);
  const Move mate = line.Moves[1];
  struct Case {
    u32 runFor;
    bool announced;
  };
  const Case cases[] = {{CurrentMoveAfter + 50, true}, {CurrentMoveAfter - 500, false}, {0, false}};
  const TSearchPlan* saved = worker.Plan;
  for (const Case& c : cases) {
    TSearchPlan plan;
    plan.StartTime = TickCount() - c.runFor;
    worker.Plan = &plan;
    MarkRootBest(root, mate);  // the mate first, so the rest is cut at once
    testing::internal::CaptureStdout();
    RootSearch(worker, -MateScore, MateScore, 4, root, line, true);
    const std::vector<std::string> out = Lines(testing::internal::GetCapturedStdout());
    worker.Plan = saved;
    if (!c.announced) {
      EXPECT_TRUE(out.empty()) << c.runFor;
      continue;
    }
    ASSERT_EQ(out.size(), size_t(root.Count));
    for (int i = 1; i <= root.Count; i++)
      EXPECT_EQ(out[i - 1],
                "info currmove " + MoveToText(root.Moves[i].MoveWord) + " currmovenumber " + std::to_string(i));
    EXPECT_EQ(MoveToText(root.Moves[1].MoveWord), "d1d8");
  }
}

}  // namespace
