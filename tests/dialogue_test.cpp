// What a GUI reads from the engine: answers to limits of 0 or less, the
// grammar of the info lines with legal lines to their end, the debug log
// and the word on a Threads value above the largest.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "engine/uci.h"
#include "movegen/legalmoves.h"
#include "engine_process.h"
#include "text_checks.h"

namespace {

constexpr int Prompt = 5000 * SlowFactor;

class Dialogue : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine.Start(VEXAL_BINARY)); }
  void TearDown() override { engine.Send("quit"); }

  void Ready() {
    engine.Send("isready");
    std::string line;
    ASSERT_TRUE(engine.WaitFor("readyok", line, Prompt));
  }
  // The lines of a search up to its answer, which goes into best.
  std::vector<std::string> Search(const std::string& go, std::string& best, int timeoutMs, long long* ms = nullptr) {
    std::vector<std::string> lines;
    const long long start = NowMs();
    engine.Send(go);
    EXPECT_TRUE(engine.WaitFor("bestmove", best, timeoutMs, &lines)) << go;
    if (ms != nullptr) *ms = NowMs() - start;
    return lines;
  }
  EngineProcess engine;
};

// Every limit given as 0 or less answers as soon as the first iteration is
// done, with its line; "go" alone stays infinite.
TEST_F(Dialogue, LimitsOfZeroOrLessAnswerAfterTheFirstIteration) {
  const char* const goes[] = {"go depth 0",  "go depth -5", "go movetime 0", "go movetime -100", "go nodes 0",
                              "go nodes -1", "go mate 0",   "go mate -3",    "go depth",         "go wtime 60000 btime 60000 movetime 0"};
  engine.Send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  for (const char* go : goes) {
    Ready();
    std::string best;
    long long ms = 0;
    const std::vector<std::string> lines = Search(go, best, Prompt, &ms);
    EXPECT_LE(ms, 100 * SlowFactor) << go;
    ASSERT_FALSE(lines.empty()) << go;
    EXPECT_EQ(ParseInfoLine(lines.back()).Depth, 1) << go << ": " << lines.back();
  }
  engine.Send("go");
  std::string line;
  EXPECT_FALSE(engine.WaitFor("bestmove", line, 300)) << "a bare go answered: " << line;
  engine.Send("stop");
  EXPECT_TRUE(engine.WaitFor("bestmove", line, Prompt));
}

// Plays a line from a position line; false at the first move that is not legal.
bool LegalLine(const std::string& position, const std::vector<std::string>& moves) {
  TBoard board;
  HandleCommand(position, board);
  TUndo undo;
  for (const std::string& text : moves) {
    const Move m = FindLegalMove(board, text);
    if (m == 0) return false;
    SaveState(board, undo);
    PlayMove(board, m, undo);
  }
  return true;
}

// Each line before "bestmove" is one info line of the grammar (fields in
// order, single blanks, none at the end), each printed line is legal to its
// end, and the move to ponder on is the last line's second move.
TEST_F(Dialogue, InfoLinesFollowTheGrammarWithLegalLines) {
  struct Case {
    bool wdl;
    int lines;
    const char* position;
    const char* go;
  };
  const Case cases[] = {
      {false, 1, "position startpos", "go depth 10"},
      {true, 1, "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "go nodes 30000"},
      {false, 3, "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "go movetime 300"},
      {true, 1, "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 6"},
  };
  for (const Case& c : cases) {
    engine.Send(std::string("setoption name UCI_ShowWDL value ") + (c.wdl ? "true" : "false"));
    engine.Send("setoption name MultiPV value " + std::to_string(c.lines));
    engine.Send("ucinewgame");
    engine.Send(c.position);
    Ready();
    std::string best;
    const std::vector<std::string> lines = Search(c.go, best, 20000 * SlowFactor);
    ASSERT_FALSE(lines.empty()) << c.go;
    TInfoLine last;
    for (const std::string& l : lines) {
      const TInfoLine info = ParseInfoLine(l);
      ASSERT_GE(info.Depth, 1) << c.go << ": " << l;
      EXPECT_GE(info.SelDepth, 1) << l;
      EXPECT_LE(info.Hashfull, 1000) << l;
      EXPECT_EQ(info.HasWdl, c.wdl) << l;
      if (info.HasWdl) {
        EXPECT_EQ(info.Win + info.Draw + info.Loss, 1000) << l;
      }
      EXPECT_EQ(info.MultiPv > 0, c.lines > 1) << l;
      EXPECT_TRUE(LegalLine(c.position, info.Pv)) << l;
      if (info.MultiPv <= 1) last = info;
    }
    std::istringstream answer(best);
    std::string word, move, ponder, reply;
    answer >> word >> move >> ponder >> reply;
    EXPECT_EQ(move, last.Pv[0]) << best;
    if (last.Pv.size() >= 2) {
      EXPECT_EQ(reply, last.Pv[1]) << best;
    }
  }
}

// The log holds every line read and written, each after its time and its
// direction, from the moment the option is set until it is emptied.
TEST_F(Dialogue, DebugLogFileKeepsBothDirections) {
  const std::string path = ::testing::TempDir() + "vexal_debug_log.txt";
  std::remove(path.c_str());
  engine.Send("setoption name Debug Log File value " + path);
  Ready();
  engine.Send("position startpos");
  std::string best;
  Search("go depth 3", best, Prompt);
  engine.Send("setoption name Debug Log File value <empty>");
  Ready();
  std::ifstream in(path);
  std::vector<std::string> log;
  for (std::string l; std::getline(in, l);) log.push_back(l);
  // "YYYY-MM-DD HH:MM:SS.mmm < text"
  const auto entry = [](const std::string& l, char way) {
    return l.size() > 26 && l[4] == '-' && l[10] == ' ' && l[13] == ':' && l[19] == '.' && l[23] == ' ' &&
           l[24] == way && l[25] == ' ' && IsNumber(l.substr(20, 3));
  };
  std::vector<std::string> expected = {"< isready", "> readyok", "< position startpos", "< go depth 3",
                                       "> info depth 1", "> " + best, "< setoption name Debug Log File value <empty>"};
  size_t at = 0;
  for (const std::string& l : log) {
    EXPECT_TRUE(entry(l, '<') || entry(l, '>')) << l;
    if (at < expected.size() && l.compare(24, expected[at].size(), expected[at]) == 0) at++;
  }
  EXPECT_EQ(at, expected.size()) << "missing: " << (at < expected.size() ? expected[at] : "");
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("<empty>"), std::string::npos) << "logged after the log was ended: " << log.back();

  engine.Send("setoption name Debug Log File value /nonexistent-folder/log.txt");
  std::string said;
  ASSERT_TRUE(engine.WaitFor("info string", said, Prompt));
  EXPECT_NE(said.find("/nonexistent-folder/log.txt"), std::string::npos) << said;
  std::remove(path.c_str());
}

// A Threads value above the largest is taken as the largest, and said once.
TEST_F(Dialogue, ThreadsAboveTheLargestIsSaidAndCapped) {
  constexpr int Largest = sizeof(void*) == 8 ? 256 : 64;
  engine.Send("setoption name Threads value 100000");
  std::string said;
  std::vector<std::string> before;
  ASSERT_TRUE(engine.WaitFor("info string", said, 20000 * SlowFactor, &before));
  EXPECT_EQ(said, "info string Threads 100000 is above the largest: taken as " + std::to_string(Largest));
  engine.Send("setoption name Threads value 1");
  engine.Send("isready");
  std::string line;
  ASSERT_TRUE(engine.WaitFor("readyok", line, 20000 * SlowFactor, &before));
  EXPECT_TRUE(before.empty()) << before[0];
}

}  // namespace
