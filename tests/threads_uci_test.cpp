// The program with several search threads, driven as a GUI drives it:
// every limit, "stop", "isready" and "ponderhit" while the threads search,
// Threads changed between searches, and the options set over and over
// while the engine is idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/uci.h"
#include "engine_process.h"
#include "movegen/legalmoves.h"
#include "test_threads.h"

namespace {

constexpr int ThreadSlowFactor = SlowFactor;
constexpr int Prompt = 500 * ThreadSlowFactor;
constexpr int ReadyDuringSearch = 20 * ThreadSlowFactor;

bool LegalAfter(const std::string& positionLine, const std::string& move) {
  static TBoard board;
  HandleCommand(positionLine, board);
  return FindLegalMove(board, move) != 0;
}

long long Number(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + " ");
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + key.size() + 2));
}

struct TTrace {
  std::vector<std::string> info;  // the "info depth" lines
  std::vector<std::string> other;  // every other line before "bestmove"
  std::string best, ponder;
  long long elapsed = 0;
};

class ThreadedEngine : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.Start(VEXAL_BINARY));
    threads = TestThreads();
    SetThreads(threads);
  }
  void SetThreads(int n) {
    engine.Send("setoption name Threads value " + std::to_string(n));
    engine.Send("isready");
    std::string line;
    ASSERT_TRUE(engine.ReadLine(line, Prompt * 4));
    // A count the machine gives needs no word about it.
    EXPECT_EQ(line, "readyok");
  }
  TTrace Await(const std::string& go, long long start, int timeoutMs) {
    TTrace t;
    std::string line;
    std::vector<std::string> before;
    EXPECT_TRUE(engine.WaitFor("bestmove ", line, timeoutMs, &before)) << go;
    t.elapsed = NowMs() - start;
    for (const std::string& l : before) (l.rfind("info depth ", 0) == 0 ? t.info : t.other).push_back(l);
    const std::string rest = line.size() > 9 ? line.substr(9) : "";
    t.best = rest.substr(0, rest.find(' '));
    const size_t p = rest.find(" ponder ");
    if (p != std::string::npos) t.ponder = rest.substr(p + 8);
    return t;
  }
  TTrace Search(const std::string& position, const std::string& go, int timeoutMs) {
    engine.Send(position);
    const long long start = NowMs();
    engine.Send(go);
    return Await(go, start, timeoutMs);
  }
  void ExpectLegal(const std::string& position, const TTrace& t, const std::string& what) {
    EXPECT_TRUE(LegalAfter(position, t.best)) << what << ": " << t.best;
    if (!t.ponder.empty()) {
      EXPECT_TRUE(LegalAfter(position + (position.find(" moves") == std::string::npos ? " moves " : " ") + t.best,
                             t.ponder))
          << what << ": " << t.best << " ponder " << t.ponder;
    }
  }
  EngineProcess engine;
  int threads = 1;
};

const char* const Kiwipete = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Each limit of "go" with all threads searching: depth and mate are judged
// on the main thread's iterations, nodes count every thread's (so the
// count passes the limit by at most a little), movetime holds.
TEST_F(ThreadedEngine, EveryLimitHolds) {
  struct Case {
    const char* position;
    const char* go;
    int depth;         // the last line's depth, when depth-bound
    long long nodes;   // the limit, when node-bound
    const char* mate;  // the last line's score, when mate-bound
  } cases[] = {
      {Kiwipete, "go depth 1", 1, 0, nullptr},
      {Kiwipete, "go depth 9", 9, 0, nullptr},
      {Kiwipete, "go depth 11 wtime 600000 btime 600000", 11, 0, nullptr},
      {Kiwipete, "go nodes 30000", 0, 30000, nullptr},
      {Kiwipete, "go nodes 400000 movetime 60000", 0, 400000, nullptr},
      {Kiwipete, "go depth 6 nodes 100000000", 6, 0, nullptr},
      {"position fen k7/8/2K5/8/8/8/8/1R6 w - - 0 1", "go mate 2", 0, 0, "mate 2"},
      {"position fen 1k6/8/8/2K5/8/8/8/6Q1 w - - 0 1", "go mate 3", 0, 0, "mate 3"},
      {"position startpos", "go depth 7 searchmoves a2a3 h2h3", 7, 0, nullptr},
  };
  for (const Case& c : cases) {
    const TTrace t = Search(c.position, c.go, 20000 * ThreadSlowFactor);
    ASSERT_FALSE(t.info.empty()) << c.go;
    for (const std::string& l : t.other) EXPECT_EQ(l.rfind("info currmove", 0), 0u) << c.go << ": " << l;
    ExpectLegal(c.position, t, c.go);
    if (c.depth > 0) {
      for (size_t i = 0; i < t.info.size(); i++) EXPECT_EQ(Number(t.info[i], "depth"), int(i) + 1) << t.info[i];
      EXPECT_EQ(Number(t.info.back(), "depth"), c.depth) << c.go;
    }
    if (c.nodes > 0) {
      const long long n = Number(t.info.back(), "nodes");
      EXPECT_GE(n, c.nodes) << c.go;
      EXPECT_LE(n, c.nodes + c.nodes / 2 + 2048LL * threads) << c.go;
    }
    if (c.mate != nullptr) {
      EXPECT_NE(t.info.back().find(std::string(" score ") + c.mate + " "), std::string::npos) << t.info.back();
    }
    if (std::string(c.go).find("searchmoves") != std::string::npos) {
      EXPECT_TRUE(t.best == "a2a3" || t.best == "h2h3") << t.best;
    }
  }
  if (VEXAL_FULL_SPEED_BUILD) {
    long long fastest = 1 << 30;
    for (int run = 0; run < 3 && fastest > 570 + 25; run++) {
      const TTrace t = Search("position startpos", "go movetime 600", 5000);
      EXPECT_GE(t.elapsed, 565);
      ExpectLegal("position startpos", t, "movetime");
      fastest = std::min(fastest, t.elapsed);
    }
    EXPECT_LE(fastest, 570 + 25);
  }
}

// "isready" is answered at once and "stop" within a few milliseconds while
// every thread searches; ponder searches wait for "ponderhit" or "stop".
TEST_F(ThreadedEngine, StopIsreadyAndPonderhitAnswerPromptly) {
  engine.Send("position startpos");
  engine.Send("go infinite");
  for (const std::string& l : engine.Collect(300)) EXPECT_EQ(l.rfind("info ", 0), 0u) << l;
  long long slowest = 0;
  for (int i = 0; i < 5; i++) {
    const long long sent = NowMs();
    engine.Send("isready");
    std::string line;
    ASSERT_TRUE(engine.WaitFor("readyok", line, Prompt));
    slowest = std::max(slowest, NowMs() - sent);
  }
  EXPECT_LE(slowest, ReadyDuringSearch);
  long long sent = NowMs();
  engine.Send("stop");
  TTrace t = Await("stop", sent, Prompt);
  ExpectLegal("position startpos", t, "infinite");
  const long long stopDelay = t.elapsed;
  EXPECT_LE(stopDelay, Prompt);

  engine.Send("position startpos moves e2e4");
  engine.Send("go ponder wtime 3000 btime 3000");
  for (const std::string& l : engine.Collect(400)) EXPECT_EQ(l.rfind("info ", 0), 0u) << "early: " << l;
  sent = NowMs();
  engine.Send("ponderhit");
  t = Await("ponderhit", sent, Prompt);
  ExpectLegal("position startpos moves e2e4", t, "ponderhit");
  EXPECT_LE(t.elapsed, Prompt);
  RecordProperty("stop_to_bestmove_ms", int(stopDelay));
  std::printf("Threads %d: isready -> readyok at most %lld ms, stop -> bestmove %lld ms, ponderhit -> bestmove %lld ms\n",
              threads, slowest, stopDelay, t.elapsed);
}

// "quit" during a search stops it, writes its answer and ends the program;
// so does the end of the input, while every thread searches.
TEST_F(ThreadedEngine, QuitAndEndOfInputEndTheThreads) {
  engine.Send("go infinite");
  engine.Collect(200);
  engine.Send("quit");
  Await("quit", NowMs(), Prompt);
  EXPECT_EQ(engine.WaitExit(Prompt * 2), 0);

  EngineProcess second;
  ASSERT_TRUE(second.Start(VEXAL_BINARY));
  second.Send("setoption name Threads value " + std::to_string(threads));
  second.Send("go infinite");
  second.Collect(200);
  second.CloseInput();
  EXPECT_EQ(second.WaitExit(Prompt * 2), 0);
}

// Threads changed between searches: every count searches and answers.
TEST_F(ThreadedEngine, ThreadsChangeBetweenSearches) {
  for (int n : {1, threads, 2, 3, threads, 1}) {
    SetThreads(n);
    const TTrace d = Search(Kiwipete, "go depth 8", 20000 * ThreadSlowFactor);
    EXPECT_EQ(d.info.empty() ? -1 : Number(d.info.back(), "depth"), 8) << n;
    ExpectLegal(Kiwipete, d, "depth 8 with " + std::to_string(n));
    const TTrace c = Search("position startpos moves e2e4 e7e5", "go wtime 2000 btime 2000 winc 20 binc 20",
                            2000 + Prompt);
    ExpectLegal("position startpos moves e2e4 e7e5", c, "clock with " + std::to_string(n));
  }
}

// Threads and Hash set over and over while idle, in every order, never
// stall or break the engine.
TEST_F(ThreadedEngine, OptionsSoakWhileIdle) {
  u32 x = 12345;
  for (int round = 0; round < 40; round++) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    if (x % 3 == 0)
      engine.Send("setoption name Hash value " + std::to_string(8 + x % 57));
    else
      engine.Send("setoption name Threads value " + std::to_string(1 + x % (threads + 2)));
    if (x % 4 == 0) engine.Send("ucinewgame");
    if (round % 8 == 7) {
      const TTrace t = Search("position startpos moves d2d4", "go depth 6", 10000 * ThreadSlowFactor);
      ExpectLegal("position startpos moves d2d4", t, "soak");
    }
  }
  engine.Send("isready");
  std::string line;
  ASSERT_TRUE(engine.WaitFor("readyok", line, Prompt * 4));
}

// A Threads value the machine cannot give (a program held to a small
// address space cannot start the largest count, 256 or 64 in the 32-bit
// program, with their stacks and caches):
// the engine runs with the ones it could start and says so in one line.
TEST(ThreadsBeyondTheMachine, FallBackAndSayHowMany) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit in a limited address space";
#endif
  EngineProcess engine;
  ASSERT_TRUE(engine.Start(VEXAL_BINARY, {}, 512LL << 20));
  const int most = sizeof(void*) == 8 ? 256 : 64;
  engine.Send("setoption name Threads value " + std::to_string(most));
  engine.Send("isready");
  std::string line;
  std::vector<std::string> before;
  ASSERT_TRUE(engine.WaitFor("readyok", line, 10000, &before));
  ASSERT_EQ(before.size(), 1u);
  const std::string prefix = "info string Threads " + std::to_string(most) + " cannot be had here: searching with ";
  ASSERT_EQ(before[0].rfind(prefix, 0), 0u) << before[0];
  const int got = std::atoi(before[0].c_str() + prefix.size());
  EXPECT_GE(got, 1);
  EXPECT_LT(got, most);
  engine.Send("position startpos");
  engine.Send("go depth 6");
  ASSERT_TRUE(engine.WaitFor("bestmove ", line, 10000));
  EXPECT_TRUE(LegalAfter("position startpos", line.substr(9, 4))) << line;
}

}  // namespace
