// Clock allowances, the main worker's looks at the clock, and the command
// loop during a search, driven through a pipe.
#include "search/timecontrol.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/options.h"
#include "engine/uci.h"
#include "io/console.h"
#include "search/engine_options.h"
#include "search/threads.h"
#include "tree/tree.h"

namespace {

// The default Move Overhead.
const u32 Reserve = u32(TEngineOptions().MoveOverhead);

TEST(SetTimeBudget, AllowancesFromTheClock) {
  const struct {
    const char* what;
    int side;
    i32 wtime, btime, winc, binc, movestogo;
    u32 budget, max;
  } cases[] = {
      {"sudden death", White, 60000, 0, 0, 0, 0, 2000, 15000},
      {"with increment", White, 60000, 0, 1000, 0, 0, 4000, 30000},
      {"last move before the control", White, 10000, 0, 0, 0, 1, 5000, 7500},
      {"five to go", White, 10000, 0, 0, 0, 5, 2000, 2500},
      {"three to go, capped", White, 10000, 0, 0, 0, 3, 2500, 2500},
      {"twenty to go", White, 10000, 0, 0, 0, 20, 500, 2500},
      {"forty to go", White, 10000, 0, 0, 0, 40, 500, 2500},
      {"increment beyond the cap", White, 1000, 0, 2000, 0, 0, 500, 500},
      {"black reads its own clock", Black, 1, 60000, 5000, 0, 0, 2000, 15000},
      {"black with increment", Black, 99999, 60000, 0, 1000, 0, 4000, 30000},
      {"no clock", White, 0, 0, 0, 0, 0, 0, 0},
      {"negative clock", White, -5000, 0, 0, 0, 0, 0, 0},
      {"negative increment", White, 60000, 0, -1000, 0, 0, 2000, 15000},
      {"negative movestogo", White, 30000, 0, 0, 0, -3, 1000, 7500},
      {"largest clock and increment", White, INT_MAX, 0, INT_MAX, 0, 0, INT_MAX / 2, INT_MAX / 2},
      // Near the end of the clock the reserve caps both allowances.
      {"sudden death, reserve untouched", White, 40, 0, 0, 0, 0, 1, 10},
      {"sudden death, reserve bites", White, 36, 0, 0, 0, 0, 1, 6},
      {"increment, reserve bites", White, 50, 0, 10, 0, 0, 12, 20},
      {"last move before the control", White, 100, 0, 0, 0, 1, 50, 70},
      {"less than the reserve left", White, 30, 0, 1000, 0, 0, 0, 0},
      {"black near the end", Black, 60000, 31, 0, 1000, 0, 1, 1},
  };
  TBoard board;
  for (const auto& c : cases) {
    ASSERT_TRUE(
        SetPosition(c.side == White ? "4k3/8/8/8/8/8/8/4K3 w - - 0 1" : "4k3/8/8/8/8/8/8/4K3 b - - 0 1", board));
    const TAllowances a = ClockAllowances(board, c.wtime, c.btime, c.winc, c.binc, c.movestogo, Reserve);
    EXPECT_EQ(a.Budget, c.budget) << c.what;
    EXPECT_EQ(a.Max, c.max) << c.what;
  }
}

// However the clock is split, the allowances leave the reserve on it, and
// the normal allowance never exceeds the larger one.
TEST(SetTimeBudget, NoAllowanceEatsIntoTheReserve) {
  TBoard board;
  ASSERT_TRUE(SetPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1", board));
  for (i32 t = 0; t <= 3000; t += 7)
    for (i32 inc : {0, 10, 100, 1000, 5000})
      for (i32 m : {0, 1, 2, 3, 5, 19, 20, 40}) {
        const TAllowances a = ClockAllowances(board, t, 60000, inc, inc, m, Reserve);
        const u32 usable = t > i32(Reserve) ? u32(t) - Reserve : 0;
        EXPECT_LE(a.Max, usable) << t << " " << inc << " " << m;
        EXPECT_LE(a.Budget, a.Max) << t << " " << inc << " " << m;
      }
}

// The main worker between two nodes: its looks at the clock and at the
// shared flags, under a plan whose clock is the test's.
struct Poll : testing::Test {
  static inline TWorker worker;
  TSearchPlan plan;
  void SetUp() override {
    plan.FixedDepth = false;
    plan.StartTime = TickCount();
    plan.Budget = plan.Max = PonderAllowance;
    plan.ClockBudget = 1234;
    plan.ClockMax = 5678;
    worker.Plan = &plan;
    worker.Shared = &worker.OwnShared;
    worker.Shared->Stop = false;
    worker.Shared->PonderHit = false;
    worker.Clock = TClock();
    worker.Clock.Budget = worker.Clock.Max = worker.Clock.Base = PonderAllowance;
    worker.InFirstIteration = false;
  }
  void TearDown() override { worker.Plan = &FixedDepthPlan; }
  bool Stops() {
    PollOrRearm(worker);
    const bool stop = worker.Stopped();
    worker.Shared->Stop = false;
    return stop;
  }
};

TEST_F(Poll, PonderhitTakesTheClockAllowances) {
  worker.Shared->PonderHit = true;
  EXPECT_FALSE(Stops());
  EXPECT_EQ(worker.Clock.Budget, 1234u);
  EXPECT_EQ(worker.Clock.Max, 5678u);
  EXPECT_EQ(worker.Clock.Base, 1234u);
}

TEST_F(Poll, PonderingTimeCountsAgainstTheAllowance) {
  plan.StartTime = TickCount() - 5000;
  plan.ClockBudget = 1000;
  worker.Shared->PonderHit = true;
  EXPECT_TRUE(Stops());
}

TEST_F(Poll, SpentAllowanceStops) {
  EXPECT_FALSE(Stops());
  plan.StartTime = TickCount() - 100;
  worker.Clock.Budget = 50;
  EXPECT_TRUE(Stops());
  // The elapsed time is an unsigned difference, so a wrapped tick count works.
  plan.StartTime = TickCount() + 1;
  worker.Clock.Budget = 86400000;
  EXPECT_TRUE(Stops());
}

TEST_F(Poll, MoveTimeStopsAndCountsAsTheLimit) {
  plan.StartTime = TickCount() - 100;
  plan.MoveTimeLimit = 50;
  EXPECT_TRUE(Stops());
  EXPECT_TRUE(worker.Clock.LimitStop);
}

// The first iteration of a search runs to its end whatever the clock says.
TEST_F(Poll, TheClockWaitsForTheFirstIteration) {
  plan.StartTime = TickCount() - 100;
  worker.Clock.Budget = 0;
  worker.InFirstIteration = true;
  EXPECT_FALSE(Stops());
  worker.InFirstIteration = false;
  EXPECT_TRUE(Stops());
}

// A fixed-depth search (bench, tests) watches no clock: its polls come
// rarely and never stop it, however long ago it started.
TEST_F(Poll, FixedDepthWatchesNoClock) {
  plan.FixedDepth = true;
  plan.StartTime = TickCount() - 100000;
  worker.Clock.Budget = 0;
  EXPECT_FALSE(Stops());
  EXPECT_EQ(worker.PollCountdown, 50000);
}

// The command loop reading a pipe that stands in for the GUI, with the
// program's output captured.
struct Loop : testing::Test {
  int fds[2] = {-1, -1};
  void TearDown() override {
    SetInputDescriptor(0);
    if (fds[0] >= 0) close(fds[0]);
  }
  // Writes the whole input and its end, then runs the loop to its end.
  std::vector<std::string> Run(const std::string& input) {
    if (fds[0] >= 0) close(fds[0]);
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], input.data(), input.size()), ssize_t(input.size()));
    close(fds[1]);
    fds[1] = -1;
    SetInputDescriptor(fds[0]);
    testing::internal::CaptureStdout();
    CommandLoop();
    std::vector<std::string> out;
    std::istringstream lines(testing::internal::GetCapturedStdout());
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("info ", 0) != 0) out.push_back(l);
    return out;
  }
};

// While a search runs, "isready" is answered at once and every line but
// the four of a search is dropped; the lines after "stop" wait for its
// answer and then run as commands of their own. "ponderhit" ends a ponder
// search that has nothing left to do.
TEST_F(Loop, DuringASearchOnlyItsWordsActAndTheRestWaitsForTheAnswer) {
  const std::string mate = "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1\n";
  const std::string during = "\nisready\nposition startpos\nuci\n  isready \nstopx\n";
  std::vector<std::string> out = Run(mate + "go infinite" + during + "stop\nisready\nquit\n");
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "readyok");
  EXPECT_EQ(out[1], "readyok");
  EXPECT_EQ(out[2].rfind("bestmove ", 0), 0u) << out[2];
  EXPECT_EQ(out[3], "readyok");

  out = Run(mate + "go ponder wtime 60000 btime 60000" + during + "ponderhit\n");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], "readyok");
  EXPECT_EQ(out[1], "readyok");
  EXPECT_EQ(out[2].rfind("bestmove ", 0), 0u) << out[2];
}

// The end of input during a search acts as "quit": the search stops,
// answers, and the loop ends.
TEST_F(Loop, EndOfInputDuringASearchStopsItWithAnAnswer) {
  const std::vector<std::string> out = Run("position startpos\ngo infinite");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rfind("bestmove ", 0), 0u) << out[0];
}

// "quit" during a search ends it with its answer, and the program.
TEST_F(Loop, QuitDuringASearchAnswersAndEnds) {
  const std::vector<std::string> out = Run("position startpos\ngo infinite\nquit\nisready\n");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rfind("bestmove ", 0), 0u) << out[0];
}

// The four words of a search with the helpers running beside the main
// worker: "isready" during it, "stop", "ponderhit" and "quit" ending it
// with an answer. The ThreadSanitizer build runs these.
class SearchDialogue : public Loop, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    SetOptionCommand("setoption name Threads value " + std::to_string(GetParam()));
    ASSERT_EQ(SearchThreads.Count(), GetParam());
  }
  void TearDown() override {
    SetOptionCommand("setoption name Threads value 1");
    Loop::TearDown();
  }
};

TEST_P(SearchDialogue, EveryWordOfASearchIsHeard) {
  const struct {
    const char* input;
    int readyok;
  } cases[] = {
      {"position startpos\ngo infinite\nisready\nisready\nstop\n", 2},
      {"position startpos\ngo ponder wtime 300 btime 300\nisready\nponderhit\n", 1},
      {"position startpos\ngo infinite\nisready\nquit\nisready\n", 1},
      {"position startpos\ngo infinite\n", 0},  // the end of input
  };
  for (const auto& c : cases) {
    const std::vector<std::string> out = Run(c.input);
    ASSERT_EQ(out.size(), size_t(c.readyok + 1)) << c.input;
    for (int i = 0; i < c.readyok; i++) EXPECT_EQ(out[size_t(i)], "readyok") << c.input;
    EXPECT_EQ(out.back().rfind("bestmove ", 0), 0u) << c.input;
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, SearchDialogue, testing::Values(1, 4));

}  // namespace
