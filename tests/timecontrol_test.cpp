// Clock allowances, and the input poll and wait driven through a pipe.
#include "search/timecontrol.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <thread>

#include "io/console.h"

namespace {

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
    SetTimeBudget(board, c.wtime, c.btime, c.winc, c.binc, c.movestogo);
    EXPECT_EQ(SearchControl.TimeBudget, c.budget) << c.what;
    EXPECT_EQ(SearchControl.TimeMax, c.max) << c.what;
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
        SetTimeBudget(board, t, 60000, inc, inc, m);
        const u32 usable = t > i32(ClockReserve) ? u32(t) - ClockReserve : 0;
        EXPECT_LE(SearchControl.TimeMax, usable) << t << " " << inc << " " << m;
        EXPECT_LE(SearchControl.TimeBudget, SearchControl.TimeMax) << t << " " << inc << " " << m;
      }
}

// A pipe standing in for the GUI.
struct Input : testing::Test {
  int fds[2] = {-1, -1};
  bool firstIteration = false;
  void SetUp() override {
    ASSERT_EQ(pipe(fds), 0);
    SetInputDescriptor(fds[0]);
    SearchControl.StartTime = TickCount();
    SearchControl.TimeBudget = SearchControl.TimeMax = 86400000;
    SearchControl.SavedBudget = 1234;
    SearchControl.SavedMax = 5678;
    SearchControl.BaseBudget = 86400000;
  }
  void TearDown() override {
    if (fds[1] >= 0) close(fds[1]);
    close(fds[0]);
  }
  void Send(const std::string& text) { ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size())); }
  void Hangup() {
    close(fds[1]);
    fds[1] = -1;
  }
  bool Poll() {
    bool stop = false;
    PollInput(stop, firstIteration);
    return stop;
  }
};

// One line per poll: the control words act, "isready" is answered at once
// and the search goes on, every other line is dropped without a reply.
TEST_F(Input, OneLinePerPollAndOnlyControlWordsAndIsreadyAct) {
  Send("isready\n  stop \t\nstopx\nIsready\nquit\n isready \ngo depth 3\n");
  const struct {
    bool stop;
    const char* reply;
  } expected[] = {{false, "readyok\n"}, {true, ""}, {false, ""}, {false, ""},
                  {true, ""},           {false, "readyok\n"}, {false, ""}, {false, ""}};
  for (const auto& e : expected) {
    testing::internal::CaptureStdout();
    const bool stop = Poll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), e.reply);
    EXPECT_EQ(stop, e.stop);
  }
  EXPECT_EQ(SearchControl.TimeBudget, 86400000u);
}

TEST_F(Input, PonderhitTakesTheClockAllowances) {
  Send("ponderhit\n");
  EXPECT_FALSE(Poll());
  EXPECT_EQ(SearchControl.TimeBudget, 1234u);
  EXPECT_EQ(SearchControl.TimeMax, 5678u);
  EXPECT_EQ(SearchControl.BaseBudget, 1234u);
}

TEST_F(Input, PonderingTimeCountsAgainstTheAllowance) {
  SearchControl.StartTime = TickCount() - 5000;
  SearchControl.SavedBudget = 1000;
  Send("ponderhit\n");
  EXPECT_FALSE(Poll());
  EXPECT_TRUE(Poll());
}

TEST_F(Input, SpentAllowanceStops) {
  EXPECT_FALSE(Poll());
  SearchControl.StartTime = TickCount() - 100;
  SearchControl.TimeBudget = 50;
  EXPECT_TRUE(Poll());
  // The elapsed time is an unsigned difference, so a wrapped tick count works.
  SearchControl.StartTime = TickCount() + 1;
  SearchControl.TimeBudget = 86400000;
  EXPECT_TRUE(Poll());
}

// The first iteration of a search runs to its end whatever the clock says;
// "stop" still ends it.
TEST_F(Input, TheClockWaitsForTheFirstIteration) {
  SearchControl.StartTime = TickCount() - 100;
  SearchControl.TimeBudget = 0;
  firstIteration = true;
  EXPECT_FALSE(Poll());
  Send("stop\n");
  EXPECT_TRUE(Poll());
  firstIteration = false;
  EXPECT_TRUE(Poll());
}

TEST_F(Input, EndOfInputStopsLikeQuit) {
  Send("ponderhit");  // an unterminated last line still counts
  Hangup();
  EXPECT_FALSE(Poll());
  EXPECT_EQ(SearchControl.TimeBudget, 1234u);
  EXPECT_TRUE(Poll());
}

TEST_F(Input, WaitForStopAnswersIsreadyDropsOtherLinesAndLeavesTheRest) {
  for (const char* word : {"stop", "quit", "ponderhit"}) {
    Send(std::string("isready\nposition startpos\nuci\nisready\n") + word + "\nisready\n");
    testing::internal::CaptureStdout();
    WaitForStop();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\nreadyok\n") << word;
    const i32 n = InputAvailable();
    ASSERT_GT(n, 0) << word;
    EXPECT_EQ(ReadLine(n), "isready") << word;  // after the word it is the command loop's
  }
}

TEST_F(Input, WaitForStopAnswersALateLine) {
  std::thread gui([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Send("eval\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Send("st");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Send("op\n");
  });
  WaitForStop();
  gui.join();
  EXPECT_EQ(InputAvailable(), 0);
}

TEST_F(Input, WaitForStopEndsAtEndOfInput) {
  Send("isready\n");
  Hangup();
  WaitForStop();
  EXPECT_TRUE(InputEnded());
}

}  // namespace
