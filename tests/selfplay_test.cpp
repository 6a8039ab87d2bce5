// Complete games between two engine processes through pipes, with a short
// clock. An independent referee (Debian's stockfish, through its perft
// listing) judges every move; the test is skipped where it is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int MovePlyCap = 30;
#else
constexpr int MovePlyCap = 80;
#endif

// One game from the start, and one from a won ending so that a game also
// runs to its natural end.
const char* const Openings[] = {"position startpos moves", "position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1 moves"};
constexpr int Games = sizeof Openings / sizeof Openings[0];

// 800 ms for 20 moves: a 40 ms allowance per move, 200 ms at most.
const char* const GoLine = "go wtime 800 btime 800 movestogo 20";
constexpr int TimeMaxMs = 200;
// The search notices the clock at its polls, every 50000 nodes (the first
// after 100000), which the 32-bit build needs up to about 100 ms for.
constexpr int OverrunMs = 250 * SlowFactor;
constexpr int AnswerMs = 5000 * SlowFactor;

std::string FindReferee() {
  for (const char* path : {"/usr/games/stockfish", "/usr/bin/stockfish", "/usr/local/bin/stockfish"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

struct Judgement {
  std::string fen;
  std::set<std::string> legal;
};

class Referee {
 public:
  bool Start(const std::string& path) {
    if (!engine_.Start(path)) return false;
    engine_.Send("uci");
    std::string line;
    return engine_.WaitFor("uciok", line, AnswerMs);
  }

  bool Judge(const std::string& position, Judgement& j) {
    std::string line;
    engine_.Send(position);
    engine_.Send("d");
    if (!engine_.WaitFor("Fen: ", line, AnswerMs)) return false;
    j.fen = line.substr(5);
    if (!engine_.WaitFor("Checkers:", line, AnswerMs)) return false;
    engine_.Send("go perft 1");
    j.legal.clear();
    std::vector<std::string> listing;
    if (!engine_.WaitFor("Nodes searched", line, AnswerMs, &listing)) return false;
    for (const std::string& l : listing)
      if (l.size() > 4 && l.find(": ") != std::string::npos) j.legal.insert(l.substr(0, l.find(':')));
    return true;
  }

 private:
  EngineProcess engine_;
};

// The FEN fields that make two positions the same for a repetition.
std::string PositionPart(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep;
  in >> placement >> side >> castling >> ep;
  return placement + " " + side + " " + castling + " " + ep;
}

int HalfMoveClock(const std::string& fen) {
  std::istringstream in(fen);
  std::string field;
  for (int i = 0; i < 5; i++) in >> field;
  return std::atoi(field.c_str());
}

std::string BestMove(EngineProcess& engine, const std::string& position, long long& elapsed) {
  engine.Send(position);
  const long long start = NowMs();
  engine.Send(GoLine);
  std::string line;
  const bool answered = engine.WaitFor("bestmove ", line, AnswerMs);
  elapsed = NowMs() - start;
  if (!answered) return "(none)";
  line = line.substr(9);
  return line.substr(0, line.find(' '));
}

TEST(SelfPlay, GamesEndWithLegalMovesInTime) {
  const std::string refereePath = FindReferee();
  if (refereePath.empty()) GTEST_SKIP() << "stockfish is not installed";
  Referee referee;
  ASSERT_TRUE(referee.Start(refereePath));
  EngineProcess players[2];
  for (EngineProcess& p : players) ASSERT_TRUE(p.Start(VEXAL_BINARY));

  for (int game = 0; game < Games; game++) {
    for (EngineProcess& p : players) {
      std::string line;
      p.Send("ucinewgame");
      p.Send("isready");
      ASSERT_TRUE(p.WaitFor("readyok", line, AnswerMs));
    }
    std::string position = Openings[game];
    std::map<std::string, int> seen;
    std::string result = "move cap";
    long long slowest = 0;
    int ply = 0;
    for (; ply < MovePlyCap; ply++) {
      Judgement j;
      ASSERT_TRUE(referee.Judge(position, j)) << "referee silent at " << position;
      EngineProcess& mover = players[(ply + game) % 2];
      if (j.legal.empty()) {
        long long elapsed = 0;
        EXPECT_EQ(BestMove(mover, position, elapsed), "0000") << position;
        result = j.fen.find(" w ") != std::string::npos ? "no move for white" : "no move for black";
        break;
      }
      if (++seen[PositionPart(j.fen)] >= 3) {
        result = "repetition";
        break;
      }
      if (HalfMoveClock(j.fen) >= 100) {
        result = "fifty moves";
        break;
      }
      long long elapsed = 0;
      const std::string move = BestMove(mover, position, elapsed);
      ASSERT_EQ(j.legal.count(move), 1u) << "illegal or missing move " << move << " after " << position;
      EXPECT_LE(elapsed, TimeMaxMs + OverrunMs) << move << " after " << position;
      slowest = std::max(slowest, elapsed);
      position += " " + move;
    }
    std::printf("game %d: %d plies, %s, slowest move %lld ms\n", game + 1, ply, result.c_str(), slowest);
  }
  for (EngineProcess& p : players) {
    p.Send("quit");
    EXPECT_EQ(p.WaitExit(AnswerMs), 0);
  }
}

}  // namespace
