// Complete games between two engine processes through pipes: with a short
// fixed clock, and with clocks kept as a GUI keeps them, low enough that
// most moves are played with little time left. An independent referee
// (Debian's stockfish, through its perft listing) judges every move; the
// tests are skipped where it is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "engine_process.h"
#include "search/engine_options.h"
#include "search/timecontrol.h"
#include "test_threads.h"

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
// The search looks at the clock every 1024 nodes, about a millisecond; the
// rest is for the pipes and a loaded machine.
constexpr int OverrunMs = 50 * SlowFactor;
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
  // With chess960 the referee reads Chess960 FENs and lists castling as the
  // king taking its own rook.
  bool Start(const std::string& path, bool chess960 = false) {
    if (!engine_.Start(path)) return false;
    engine_.Send("uci");
    std::string line;
    if (!engine_.WaitFor("uciok", line, AnswerMs)) return false;
    if (chess960) engine_.Send("setoption name UCI_Chess960 value true");
    return true;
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

// How a game ended.
struct TGameEnd {
  int Plies = 0;
  std::string Result = "ply cap";
  bool Failed = false;
};

// Plays one game from the position line (ending in "moves"): the referee
// judges every position and move(ply, position, judgement) returns the
// move of the side to move, "0000" where it has none. The game ends with
// no legal move, a threefold repetition, fifty moves or the ply cap (a
// draw); a failure ends it too.
template <typename MoveFn>
TGameEnd PlayGame(Referee& referee, std::string position, int plyCap, MoveFn move) {
  TGameEnd end;
  std::map<std::string, int> seen;
  for (; end.Plies < plyCap; end.Plies++) {
    Judgement j;
    if (!referee.Judge(position, j)) {
      ADD_FAILURE() << "referee silent at " << position;
      end.Failed = true;
      return end;
    }
    if (j.legal.empty()) {
      EXPECT_EQ(move(end.Plies, position, j), "0000") << position;
      end.Result = j.fen.find(" w ") != std::string::npos ? "no move for white" : "no move for black";
      return end;
    }
    if (++seen[PositionPart(j.fen)] >= 3) {
      end.Result = "repetition";
      return end;
    }
    if (HalfMoveClock(j.fen) >= 100) {
      end.Result = "fifty moves";
      return end;
    }
    const std::string m = move(end.Plies, position, j);
    if (j.legal.count(m) != 1) {
      ADD_FAILURE() << "illegal or missing move " << m << " after " << position;
      end.Failed = true;
      return end;
    }
    position += " " + m;
  }
  return end;
}

// Sends the position and the go line; the move of the "bestmove" line, and
// the microseconds from writing "go" to reading that line.
std::string BestMove(EngineProcess& engine, const std::string& position, const std::string& go, long long& elapsedUs) {
  using namespace std::chrono;
  engine.Send(position);
  const auto start = steady_clock::now();
  engine.Send(go);
  std::string line;
  const bool answered = engine.WaitFor("bestmove ", line, AnswerMs);
  elapsedUs = duration_cast<microseconds>(steady_clock::now() - start).count();
  if (!answered) return "(none)";
  line = line.substr(9);
  return line.substr(0, line.find(' '));
}

bool NewGame(EngineProcess (&players)[2]) {
  for (EngineProcess& p : players) {
    std::string line;
    p.Send("ucinewgame");
    p.Send("isready");
    if (!p.WaitFor("readyok", line, AnswerMs)) return false;
  }
  return true;
}

TEST(SelfPlay, GamesEndWithLegalMovesInTime) {
  const std::string refereePath = FindReferee();
  if (refereePath.empty()) GTEST_SKIP() << "stockfish is not installed";
  Referee referee;
  ASSERT_TRUE(referee.Start(refereePath));
  EngineProcess players[2];
  for (EngineProcess& p : players) ASSERT_TRUE(p.Start(VEXAL_BINARY));

  for (int game = 0; game < Games; game++) {
    ASSERT_TRUE(NewGame(players));
    long long slowest = 0;
    const TGameEnd end =
        PlayGame(referee, Openings[game], MovePlyCap, [&](int ply, const std::string& position, const Judgement&) {
          long long us = 0;
          const std::string move = BestMove(players[(ply + game) % 2], position, GoLine, us);
          EXPECT_LE(us / 1000, TimeMaxMs + OverrunMs) << move << " after " << position;
          slowest = std::max(slowest, us / 1000);
          return move;
        });
    std::printf("game %d: %d plies, %s, slowest move %lld ms\n", game + 1, end.Plies, end.Result.c_str(), slowest);
  }
  for (EngineProcess& p : players) {
    p.Send("quit");
    EXPECT_EQ(p.WaitExit(AnswerMs), 0);
  }
}

// The Chess960 games are played to their end by mate, repetition or the
// fifty-move rule, so they search a fixed number of nodes a move; the slow
// builds stop the longest of them earlier.
const char* const Chess960GoLine = "go nodes 5000";
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int Chess960PlyCap = 200;
#else
constexpr int Chess960PlyCap = 1000;
#endif

// Chess960 start positions: the king beside both rooks and on its short
// destination, rooks on b and g with the king on its long destination, the
// king between rooks on a and c, rooks on the corners with the king off
// e, and others; two written with KQkq.
const char* const Chess960Openings[] = {
    "position fen bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1 moves",
    "position fen qrkbbnrn/pppppppp/8/8/8/8/PPPPPPPP/QRKBBNRN w GBgb - 0 1 moves",
    "position fen rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1 moves",
    "position fen nrbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/NRBKQBNR w KQkq - 0 1 moves",
    "position fen rnbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/RNBBQKRN w GAga - 0 1 moves",
    "position fen nbrkbqrn/pppppppp/8/8/8/8/PPPPPPPP/NBRKBQRN w GCgc - 0 1 moves",
    "position fen brknqnrb/pppppppp/8/8/8/8/PPPPPPPP/BRKNQNRB w KQkq - 0 1 moves",
    "position fen rkbnqbrn/pppppppp/8/8/8/8/PPPPPPPP/RKBNQBRN w GAga - 0 1 moves",
};

// Whether move, in the position of the FEN, is a king onto its own rook.
bool IsCastlingIn(const std::string& fen, const std::string& move) {
  char board[64] = {};
  int sq = 56;
  for (const char c : fen.substr(0, fen.find(' '))) {
    if (c == '/') {
      sq -= 16;
    } else if (c >= '1' && c <= '8') {
      sq += c - '0';
    } else if (sq >= 0 && sq < 64) {
      board[sq++] = c;
    }
  }
  if (move.size() < 4) return false;
  const int from = (move[1] - '1') * 8 + (move[0] - 'a'), to = (move[3] - '1') * 8 + (move[2] - 'a');
  if (from < 0 || from > 63 || to < 0 || to > 63) return false;
  return (board[from] == 'K' && board[to] == 'R') || (board[from] == 'k' && board[to] == 'r');
}

TEST(SelfPlay, Chess960GamesEndWithLegalMoves) {
  const std::string refereePath = FindReferee();
  if (refereePath.empty()) GTEST_SKIP() << "stockfish is not installed";
  Referee referee;
  ASSERT_TRUE(referee.Start(refereePath, true));
  EngineProcess players[2];
  for (EngineProcess& p : players) {
    ASSERT_TRUE(p.Start(VEXAL_BINARY));
    p.Send("setoption name UCI_Chess960 value true");
  }
  int castlings = 0;
  for (int game = 0; game < int(std::size(Chess960Openings)); game++) {
    ASSERT_TRUE(NewGame(players));
    int gameCastlings = 0;
    const TGameEnd end = PlayGame(referee, Chess960Openings[game], Chess960PlyCap,
                                  [&](int ply, const std::string& position, const Judgement& j) {
                                    long long us = 0;
                                    const std::string move = BestMove(players[(ply + game) % 2], position, Chess960GoLine, us);
                                    gameCastlings += IsCastlingIn(j.fen, move);
                                    return move;
                                  });
    castlings += gameCastlings;
    std::printf("Chess960 game %d: %d plies, %s, %d castlings\n", game + 1, end.Plies, end.Result.c_str(),
                gameCastlings);
  }
  std::printf("%d castlings in all\n", castlings);
  for (EngineProcess& p : players) {
    p.Send("quit");
    EXPECT_EQ(p.WaitExit(AnswerMs), 0);
  }
}

// ---- Games under a clock kept as a GUI keeps it ----

// A time control: the starting clock, the increment, the moves of one
// period (0: the whole game), and a ply cap short enough that a game
// without an increment can still be finished at the least time a move takes.
struct TControl {
  const char* Name;
  int BaseMs, IncMs, MovesPerPeriod, PlyCap;
};

// Low clocks for CI: most moves are played with less than 100 ms left.
const TControl ShortControls[] = {{"0.3+0", 300, 0, 0, 120}, {"0.2+0.01", 200, 10, 0, 160}};
// The longer run, outside CI (VEXAL_CLOCKED_GAMES games per control).
const TControl LongControls[] = {{"1+0.01", 1000, 10, 0, 200}, {"2+0", 2000, 0, 0, 200},
                                 {"5+0", 5000, 0, 0, 200},     {"40/2", 2000, 0, 40, 200},
                                 {"0.3+0", 300, 0, 0, 120},    {"0.2+0.01", 200, 10, 0, 160}};

// Openings, a sharp middlegame, quiet middlegames and a rook ending; the
// first four serve CI.
const char* const ClockedPositions[] = {
    "position startpos moves",
    "position fen rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5 moves",
    "position fen r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 1 13 moves",
    "position fen r5k1/5pp1/7p/8/8/7P/5PP1/R5K1 w - - 0 1 moves",
    "position fen rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4 moves",
    "position fen 2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 6 11 moves",
    "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10 moves",
    "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3 moves",
};
constexpr int CiPositions = 4;

// A clock lower than this fails the test: a stall of the machine, not of
// the engine, may cost a few milliseconds.
constexpr long long FlagToleranceUs = -10000;

struct TClockedMove {
  int Game, Ply;
  std::string Move;
  long long LeftBeforeUs, AllowanceMs, ElapsedUs, LeftAfterUs;
};

struct TClockedStats {
  int Games = 0, Moves = 0, LowClockMoves = 0, LateMoves = 0, BelowZero = 0, BelowTolerance = 0, TimeLosses = 0;
  long long MostOverrunUs = -1000000000, LeastLeftUs = 1000000000;
};

// The allowance the engine gives itself for this go line, taken from its
// own rule: the most any move may use.
long long LargestAllowanceMs(const Judgement& j, long long wtime, long long btime, int inc, int movesToGo) {
  static TBoard board;
  if (!SetPosition(j.fen, board)) return -1;
  return ClockAllowances(board, i32(wtime), i32(btime), inc, inc, movesToGo, u32(TEngineOptions().MoveOverhead)).Max;
}

// Plays the games of one control, keeping both clocks as a GUI does: the
// clock of the side to move runs from writing "go" to reading "bestmove",
// then the increment is added, and every go line carries the real times.
void PlayClocked(Referee& referee, EngineProcess (&players)[2], const TControl& c, int games, int firstGame,
                 int positions, TClockedStats& stats) {
  for (int g = firstGame; g < firstGame + games; g++) {
    ASSERT_TRUE(NewGame(players));
    const char* opening = ClockedPositions[(g / 2) % positions];
    const int whitePlayer = g % 2;  // each position is played with both colours
    long long leftUs[2] = {c.BaseMs * 1000LL, c.BaseMs * 1000LL};
    int movesMade[2] = {0, 0};
    bool flagged = false;
    const TGameEnd end = PlayGame(referee, opening, c.PlyCap, [&](int ply, const std::string& position, const Judgement& j) {
      const int side = j.fen.find(" w ") != std::string::npos ? 0 : 1;
      const int movesToGo = c.MovesPerPeriod > 0 ? c.MovesPerPeriod - movesMade[side] % c.MovesPerPeriod : 0;
      const long long wtime = leftUs[0] / 1000, btime = leftUs[1] / 1000;
      std::string go = "go wtime " + std::to_string(wtime) + " btime " + std::to_string(btime);
      if (c.IncMs > 0) go += " winc " + std::to_string(c.IncMs) + " binc " + std::to_string(c.IncMs);
      if (movesToGo > 0) go += " movestogo " + std::to_string(movesToGo);
      TClockedMove m{g, ply, "", leftUs[side], LargestAllowanceMs(j, wtime, btime, c.IncMs, movesToGo), 0, 0};
      m.Move = BestMove(players[side ^ whitePlayer], position, go, m.ElapsedUs);
      leftUs[side] -= m.ElapsedUs;
      m.LeftAfterUs = leftUs[side];
      leftUs[side] += c.IncMs * 1000LL;
      if (c.MovesPerPeriod > 0 && ++movesMade[side] % c.MovesPerPeriod == 0) leftUs[side] += c.BaseMs * 1000LL;

      stats.Moves++;
      if (m.LeftBeforeUs < 100000) stats.LowClockMoves++;
      stats.MostOverrunUs = std::max(stats.MostOverrunUs, m.ElapsedUs - m.AllowanceMs * 1000);
      stats.LateMoves += m.ElapsedUs - m.AllowanceMs * 1000 > 2000;
      stats.LeastLeftUs = std::min(stats.LeastLeftUs, m.LeftAfterUs);
      if (m.LeftAfterUs < 0) {
        flagged = true;
        stats.BelowZero++;
        std::printf("%s game %d ply %d: %s with %.1f ms left, allowance %lld ms, took %.1f ms, clock %.1f ms\n", c.Name,
                    g + 1, ply + 1, m.Move.c_str(), m.LeftBeforeUs / 1000.0, m.AllowanceMs, m.ElapsedUs / 1000.0,
                    m.LeftAfterUs / 1000.0);
      }
      stats.BelowTolerance += m.LeftAfterUs < FlagToleranceUs;
      return m.Move;
    });
    stats.Games++;
    stats.TimeLosses += flagged;
    if (end.Failed) return;
  }
}

void Report(const TControl& c, const TClockedStats& s) {
  std::printf("%-8s games %4d  moves %6d  with <100 ms left %6d  largest overrun past allowance %6.1f ms "
              "(%d over 2 ms)  least left %7.1f ms  moves below zero %d  games lost on time %d\n",
              c.Name, s.Games, s.Moves, s.LowClockMoves, s.MostOverrunUs / 1000.0, s.LateMoves, s.LeastLeftUs / 1000.0,
              s.BelowZero, s.TimeLosses);
}

unsigned FromEnvironment(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? unsigned(std::strtoul(text, nullptr, 10)) : fallback;
}

// In CI: games at the two short controls from four positions with both
// colours. VEXAL_CLOCKED_GAMES=N plays N games of each longer control
// instead (VEXAL_CLOCKED_CONTROL=NAME keeps one of them, VEXAL_CLOCKED_FIRST
// shifts the positions for runs side by side).
TEST(ClockedSelfPlay, NoMoveRunsTheClockOut) {
#if !VEXAL_FULL_SPEED_BUILD || !defined(NDEBUG)
  GTEST_SKIP() << "the clock is judged only in the 64-bit Release build";
#endif
  const std::string refereePath = FindReferee();
  if (refereePath.empty()) GTEST_SKIP() << "stockfish is not installed";
  Referee referee;
  ASSERT_TRUE(referee.Start(refereePath));
  EngineProcess players[2];
  for (EngineProcess& p : players) ASSERT_TRUE(p.Start(VEXAL_BINARY));

  const unsigned longGames = FromEnvironment("VEXAL_CLOCKED_GAMES", 0);
  const char* only = std::getenv("VEXAL_CLOCKED_CONTROL");
  const int first = int(FromEnvironment("VEXAL_CLOCKED_FIRST", 0));
  int lowClockMoves = 0, belowZero = 0;
  const auto play = [&](const TControl& c, int games, int positions) {
    if (only && *only && std::string(only) != c.Name) return;
    TClockedStats stats;
    PlayClocked(referee, players, c, games, first, positions, stats);
    Report(c, stats);
    EXPECT_EQ(stats.BelowTolerance, 0) << c.Name << ": moves that left the clock below " << FlagToleranceUs / 1000 << " ms";
    lowClockMoves += stats.LowClockMoves;
    belowZero += stats.BelowZero;
  };
  if (longGames > 0) {
    for (const TControl& c : LongControls) play(c, int(longGames), int(std::size(ClockedPositions)));
  } else {
    for (const TControl& c : ShortControls) play(c, 2 * CiPositions, CiPositions);
    EXPECT_GE(lowClockMoves, 200) << "too few moves were played with little time left";
  }
  std::printf("%d moves with less than 100 ms left, %d ended below zero\n", lowClockMoves, belowZero);
  for (EngineProcess& p : players) {
    p.Send("quit");
    EXPECT_EQ(p.WaitExit(AnswerMs), 0);
  }
}

// The same low clocks with several search threads on each side (Threads 4,
// or 2 on a machine with fewer than four cores; VEXAL_TEST_THREADS chooses):
// the answer must not wait for the helpers, so that no move runs past the
// allowance the clock gives it.
TEST(ClockedSelfPlay, WithThreadsNoMoveRunsPastItsAllowance) {
#if !VEXAL_FULL_SPEED_BUILD || !defined(NDEBUG)
  GTEST_SKIP() << "the clock is judged only in the 64-bit Release build";
#endif
  const std::string refereePath = FindReferee();
  if (refereePath.empty()) GTEST_SKIP() << "stockfish is not installed";
  const unsigned threads = FromEnvironment("VEXAL_TEST_THREADS", unsigned(DefaultTestThreads()));
  Referee referee;
  ASSERT_TRUE(referee.Start(refereePath));
  EngineProcess players[2];
  for (EngineProcess& p : players) {
    ASSERT_TRUE(p.Start(VEXAL_BINARY));
    p.Send("setoption name Threads value " + std::to_string(threads));
  }
  for (const TControl& c : ShortControls) {
    TClockedStats stats;
    PlayClocked(referee, players, c, CiPositions, 0, CiPositions, stats);
    Report(c, stats);
    // As for one thread: a stall of the machine, not of the engine, may put
    // a move a few milliseconds past its allowance (the report counts them),
    // but none may leave the clock below the tolerance.
    EXPECT_EQ(stats.BelowTolerance, 0) << c.Name << " with " << threads << " threads";
  }
  for (EngineProcess& p : players) {
    p.Send("quit");
    EXPECT_EQ(p.WaitExit(AnswerMs), 0);
  }
}

}  // namespace
