// The dispatcher's argument readers, move list and options, driven in
// process so that the board and the tables can be inspected directly.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/board.h"
#include "board/keys.h"
#include "search/plan.h"
#include "search/timecontrol.h"
#include "engine/options.h"
#include "engine/uci.h"
#include "search/plan.h"
#include "store/tt.h"

namespace {

const std::string StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Records {
  TBoard board;
  void Command(const std::string& line) { HandleCommand(line, board); }
};

// The records are large (the key history alone is 32 KiB): keep them off the stack.
std::unique_ptr<Records> Fresh() {
  auto r = std::make_unique<Records>();
  SetPosition(StartPosition, r->board);
  PositionRefusal.clear();
  return r;
}

void ExpectKeysConsistent(const TBoard& b) {
  EXPECT_EQ(b.Key, ComputeKey(b));
  EXPECT_EQ(b.PawnKey, ComputePawnKey(b));
  EXPECT_EQ(b.MatKey, ComputeMatKey(b));
  EXPECT_EQ(b.KeyHistory[b.HistoryCount], b.Key);
}

// The clock values read as the old readers did: a value that is not a
// 32-bit number counts as 0. The limits of their own count only above 0.
TEST(GoLimits, ClockValuesAndLimitsAreReadWordByWord) {
  struct Case {
    const char* line;
    i32 wtime, btime;
    bool hasClock;
    i32 depth;
    u64 nodes;
    i32 movetime, mate;
    bool infinite, ponder;
  } cases[] = {
      {"go wtime 60000 btime 500", 60000, 500, true, 0, 0, 0, 0, false, false},
      {"go winc 5 wtime 9", 9, 0, true, 0, 0, 0, 0, false, false},
      {"go wtime", 0, 0, true, 0, 0, 0, 0, false, false},
      {"go wtime   \t 77   x", 77, 0, true, 0, 0, 0, 0, false, false},
      {"go wtimex 5", 0, 0, false, 0, 0, 0, 0, false, false},
      {"go wtime -250", -250, 0, true, 0, 0, 0, 0, false, false},
      {"go wtime 007", 7, 0, true, 0, 0, 0, 0, false, false},
      {"go wtime abc btime 12abc", 0, 0, true, 0, 0, 0, 0, false, false},
      {"go wtime +5", 0, 0, true, 0, 0, 0, 0, false, false},
      {"go wtime 2147483647 btime -2147483648", INT_MAX, INT_MIN, true, 0, 0, 0, 0, false, false},
      // Numbers beyond 32 bits read as 0 rather than wrapping.
      {"go wtime 2147483648 btime 99999999999999999999999999", 0, 0, true, 0, 0, 0, 0, false, false},
      {"go depth 8", 0, 0, false, 8, 0, 0, 0, false, false},
      {"go depth 65", 0, 0, false, 64, 0, 0, 0, false, false},
      {"go depth 0 nodes -5 movetime x mate", 0, 0, false, 0, 0, 0, 0, false, false},
      {"go nodes 18446744073709551615", 0, 0, false, 0, 18446744073709551615ULL, 0, 0, false, false},
      {"go nodes 18446744073709551616", 0, 0, false, 0, 0, 0, 0, false, false},
      {"go nodes 5000000000 movetime 250 mate 3", 0, 0, false, 0, 5000000000ULL, 250, 3, false, false},
      {"go infinite depth 4", 0, 0, false, 4, 0, 0, 0, true, false},
      {"go ponder wtime 100 btime 200", 100, 200, true, 0, 0, 0, 0, false, true},
      {"go Ponder btime 200", 0, 200, true, 0, 0, 0, 0, false, true},
      {"go depthx 5 ponderhit", 0, 0, false, 0, 0, 0, 0, false, false},
  };
  auto r = Fresh();
  for (const Case& c : cases) {
    TSearchLimits l;
    ReadGoLimits(c.line, r->board, l);
    EXPECT_EQ(l.WTime, c.wtime) << c.line;
    EXPECT_EQ(l.BTime, c.btime) << c.line;
    EXPECT_EQ(l.HasClock, c.hasClock) << c.line;
    EXPECT_EQ(l.Depth, c.depth) << c.line;
    EXPECT_EQ(l.Nodes, c.nodes) << c.line;
    EXPECT_EQ(l.MoveTime, c.movetime) << c.line;
    EXPECT_EQ(l.Mate, c.mate) << c.line;
    EXPECT_EQ(l.Infinite, c.infinite) << c.line;
    EXPECT_EQ(l.Ponder, c.ponder) << c.line;
    EXPECT_EQ(l.SearchMoveCount, 0) << c.line;
  }
}

TEST(GoLimits, SearchMovesKeepTheLegalOnesUpToTheNextKeyword) {
  struct Case {
    const char* line;
    std::vector<std::string> moves;
    i32 depth;
  } cases[] = {
      {"go searchmoves e2e4 d2d4", {"e2e4", "d2d4"}, 0},
      {"go searchmoves e2e4 depth 3 d2d4", {"e2e4"}, 3},
      {"go depth 3 searchmoves e2e5 e2e4 E2E4 e2e4 g1f3", {"e2e4", "g1f3"}, 3},
      {"go searchmoves e7e5 a1a8 xyz", {}, 0},
      {"go searchmoves", {}, 0},
  };
  auto r = Fresh();
  for (const Case& c : cases) {
    TSearchLimits l;
    ReadGoLimits(c.line, r->board, l);
    ASSERT_EQ(l.SearchMoveCount, i32(c.moves.size())) << c.line;
    for (size_t i = 0; i < c.moves.size(); i++) EXPECT_EQ(MoveToText(l.SearchMoves[i]), c.moves[i]) << c.line;
    EXPECT_EQ(l.Depth, c.depth) << c.line;
  }
}

// Which allowances a "go" sets: the clock's as before, none at all for a
// search with only limits of its own, and the waits of infinite and ponder.
TEST(GoLimits, AllowancesFollowTheKindOfSearch) {
  struct Case {
    const char* line;
    u32 budget, max;
  } cases[] = {
      {"go wtime 60000 btime 60000", 2000, 15000},
      {"go depth 5 wtime 60000", 2000, 15000},
      {"go wtime 0", 0, 0},
      {"go movestogo 5", 0, 0},
      {"go depth 5", NoTimeLimit, NoTimeLimit},
      {"go nodes 1000 mate 2", NoTimeLimit, NoTimeLimit},
      {"go movetime 500", NoTimeLimit, NoTimeLimit},
      {"go", InfiniteAllowance, InfiniteAllowance},
      {"go searchmoves e2e4", InfiniteAllowance, InfiniteAllowance},
      {"go infinite wtime 1000", InfiniteAllowance, InfiniteAllowance},
      {"go ponder wtime 60000 btime 60000", PonderAllowance, PonderAllowance},
  };
  auto r = Fresh();
  for (const Case& c : cases) {
    TSearchLimits l;
    ReadGoLimits(c.line, r->board, l);
    const TSearchPlan plan = PlanFor(l, r->board, TEngineOptions(), 1);
    EXPECT_EQ(plan.Budget, c.budget) << c.line;
    EXPECT_EQ(plan.Max, c.max) << c.line;
    // "ponderhit" takes the clock's allowances, which a ponder "go" holds.
    if (l.Ponder) {
      EXPECT_EQ(plan.ClockBudget, 2000u) << c.line;
      EXPECT_EQ(plan.ClockMax, 15000u) << c.line;
    }
  }
}

TEST(PositionCommand, FenAndMovesRecordEveryKey) {
  auto r = Fresh();
  r->Command("position fen " + StartPosition + " moves e2e4 e7e5");
  ASSERT_EQ(r->board.HistoryCount, 2);
  auto keyOf = [](const std::string& fen) {
    auto b = std::make_unique<TBoard>();
    EXPECT_TRUE(SetPosition(fen, *b));
    return b->Key;
  };
  EXPECT_EQ(r->board.KeyHistory[0], keyOf(StartPosition));
  EXPECT_EQ(r->board.KeyHistory[1], keyOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
  EXPECT_EQ(r->board.KeyHistory[2], keyOf("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"));
  ExpectKeysConsistent(r->board);
}

// A move of the list that is not legal refuses the position, named by its
// place in the list; blanks of any kind separate the moves.
TEST(PositionCommand, AnIllegalMoveRefusesThePosition) {
  struct Case {
    const char* moves;
    i32 played;           // when accepted
    const char* refusal;  // nullptr when accepted
  } cases[] = {
      {"e2e4 e7e5", 2, nullptr},
      {"  e2e4    e7e5  ", 2, nullptr},
      {"e2e4\te7e5", 2, nullptr},
      {"", 0, nullptr},
      {"e2e4 e7e5 e1e2 e8e7 e2e1 e7e8", 6, nullptr},
      {"e2e4 e2e4 e7e5", 0, "move 2 of the list, e2e4, is not legal"},
      {"e2e4 e7e5 zz g1f3", 0, "move 3 of the list, zz, is not legal"},
      {"e2e4 e7", 0, "move 2 of the list, e7, is not legal"},
      {"e2e5", 0, "move 1 of the list, e2e5, is not legal"},
      {"e7e5", 0, "move 1 of the list, e7e5, is not legal"},
      {"e1g1", 0, "move 1 of the list, e1g1, is not legal"},
      {"e2e4x", 0, "move 1 of the list, e2e4x, is not legal"},
      {"E2E4", 0, "move 1 of the list, E2E4, is not legal"},
      {"a1a1", 0, "move 1 of the list, a1a1, is not legal"},
  };
  for (const Case& c : cases) {
    auto r = Fresh();
    r->Command(std::string("position startpos moves ") + c.moves);
    ExpectKeysConsistent(r->board);
    if (c.refusal == nullptr) {
      EXPECT_EQ(PositionRefusal, "") << '"' << c.moves << '"';
      EXPECT_EQ(r->board.HistoryCount, c.played) << '"' << c.moves << '"';
    } else {
      EXPECT_EQ(PositionRefusal, c.refusal) << '"' << c.moves << '"';
    }
  }
}

// En passant, castling, a capturing promotion and a check, played from
// text: the board must end exactly where the moves lead.
TEST(PositionCommand, SpecialMovesArePlayedInFull) {
  auto r = Fresh();
  r->Command("position fen r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1 moves e5d6 e8g8 b7a8q");
  ASSERT_EQ(r->board.HistoryCount, 3);
  const TBoard& b = r->board;
  EXPECT_EQ(b.Squares[35], 0);  // d5: taken en passant
  EXPECT_EQ(b.Squares[43], Pawn);
  EXPECT_EQ(b.KingSq[Black], 62);
  EXPECT_EQ(b.Squares[61], -Rook);
  EXPECT_EQ(b.Squares[63], 0);
  EXPECT_EQ(b.Squares[56], Queen);
  EXPECT_EQ(b.Castling & 12, 0);
  EXPECT_EQ(b.SideToMove, Black);
  ExpectKeysConsistent(b);

  // Castling onto a square a pawn attacks is refused.
  r->Command("position fen r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1 moves e5d6 e8c8");
  EXPECT_EQ(PositionRefusal, "move 2 of the list, e8c8, is not legal");

  r->Command("position startpos moves e2e4 f7f6 d1h5");
  EXPECT_TRUE(r->board.InCheck);
  r->Command("position startpos moves e2e4 f7f6 d1h5 g7g6");
  EXPECT_FALSE(r->board.InCheck);
  ExpectKeysConsistent(r->board);
}

TEST(PositionCommand, RefusedFenKeepsTheBoardAndDropsItsMoves) {
  auto r = Fresh();
  r->Command("position startpos moves e2e4");
  const u64 before = r->board.Key;
  for (const char* line : {"position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e7e5",
                           "position fen 4k3/8/8/8/8/8/8/4K2P w - - 0 1 moves e7e5"}) {
    r->Command(line);
    EXPECT_EQ(r->board.Key, before) << line;
    EXPECT_EQ(r->board.HistoryCount, 1) << line;
    EXPECT_NE(PositionRefusal, "") << line;
  }
  // The refusal stands through a new game and ends with a position taken.
  r->Command("ucinewgame");
  EXPECT_NE(PositionRefusal, "");
  r->Command("position startpos");
  EXPECT_EQ(PositionRefusal, "");
}

// The key history has room for the game plus the deepest search; a longer
// game is played to its end, keeping the keys a repetition can still reach.
TEST(PositionCommand, GamesLongerThanTheHistoryArePlayedWhole) {
  std::string moves;
  for (int i = 0; i < MaxGameMoves / 4 + 10; i++) moves += "g1f3 g8f6 f3g1 f6g8 ";
  auto r = Fresh();
  r->Command("position startpos moves " + moves + "b1c3");
  EXPECT_EQ(PositionRefusal, "");
  EXPECT_LT(r->board.HistoryCount, MaxGameMoves);
  EXPECT_EQ(r->board.Squares[18], Knight);
  EXPECT_EQ(r->board.SideToMove, Black);
  ExpectKeysConsistent(r->board);
  // The start position stood 4, 8, ... plies before the knight move.
  for (int back = 5; back <= 101; back += 4)
    EXPECT_EQ(r->board.KeyHistory[r->board.HistoryCount - back], r->board.KeyHistory[r->board.HistoryCount - 1]) << back;
  // After a pawn move no earlier key counts, and play goes on from there.
  r->Command("position startpos moves " + moves + moves + "e2e4 e7e5");
  EXPECT_EQ(PositionRefusal, "");
  EXPECT_EQ(r->board.Rule50, 0);
  ExpectKeysConsistent(r->board);
}

TEST(SetOption, HashSizeIsClampedToTheAdvertisedRange) {
  constexpr u32 Unit = 16384;
  constexpr u32 Unchanged = 0;
  struct Case {
    const char* line;
    u32 buckets;
  } cases[] = {
      {"setoption name Hash value 128", 128 * Unit},
      {"setoption name HASH VALUE 128", 128 * Unit},
      {"setoption name hash value 16  ", 16 * Unit},
      {"setoption name Hash value 9", 9 * Unit},
      {"setoption name Hash value 8", 8 * Unit},
      {"setoption name Hash value 7", 8 * Unit},
      {"setoption name Hash value 0", 8 * Unit},
      {"setoption name Hash value -7", 8 * Unit},
      {"setoption name Hash value abc", 8 * Unit},
      {"setoption name Hash value 16 MB", 8 * Unit},
      {"setoption name Hash value 99999999999", 8 * Unit},
      {"setoption name Hash value 200", 200 * Unit},
      {"setoption name Hash value", Unchanged},
      {"setoption name Hash", Unchanged},
      {"setoption name Hashx value 16", Unchanged},
      {"setoption name xHash value 16", Unchanged},
      {"setoption name Hash valu 16", Unchanged},
      {"setoption name Colour value 16", Unchanged},
      {"SETOPTION name Hash value 16", Unchanged},
  };
  auto r = Fresh();
  for (const Case& c : cases) {
    r->Command("setoption name Hash value 12");
    ASSERT_EQ(TTBuckets, 12 * Unit);
    r->Command(c.line);
    EXPECT_EQ(TTBuckets, c.buckets == Unchanged ? 12 * Unit : c.buckets) << c.line;
  }
  r->Command("setoption name Hash value 64");
  EXPECT_EQ(TTBuckets, u32(TEngineOptions().Hash) << BucketsPerMiBShift);
}

TEST(SetOption, PonderTakesTrueAndFalseInAnyCase) {
  struct Case {
    const char* line;
    bool from;
    bool to;
  } cases[] = {
      {"setoption name Ponder value false", true, false},
      {"setoption name PONDER value FALSE", true, false},
      {"setoption name Ponder value true", false, true},
      {"setoption name ponder value True", false, true},
      {"setoption name Ponder value maybe", true, true},
      {"setoption name Ponder value maybe", false, false},
      {"setoption name Ponder value untrue", false, false},
      {"setoption name Ponder value true false", true, true},
      {"setoption name Ponder", true, true},
      {"setoption name Hash value 8", false, false},
  };
  auto r = Fresh();
  for (const Case& c : cases) {
    EngineOptions.Ponder = c.from;
    r->Command(c.line);
    EXPECT_EQ(EngineOptions.Ponder, c.to) << c.line;
  }
  EngineOptions.Ponder = true;
}

// "ucinewgame" empties the table and sets the start position; the button
// Clear Hash empties the table and keeps the position. A line that only
// contains the word is no command.
TEST(NewGame, NewGameAndClearHashEmptyTheWholeTable) {
  auto r = Fresh();
  const u64 startKey = r->board.Key;
  // A table a little larger than the default: its last bucket must be
  // cleared too.
  r->Command("setoption name Hash value 65");
  const u32 last = 4 * TTBuckets - 1;
  struct Case {
    const char* line;
    bool clears, keepsPosition;
  } cases[] = {
      {"ucinewgame", true, false},
      {"ucinewgame now", true, false},
      {"setoption name Clear Hash", true, true},
      {"setoption name clear hash value x", true, true},
      {"xucinewgamex", false, true},
      {"position ucinewgame", false, false},
  };
  for (const Case& c : cases) {
    r->Command("position startpos moves e2e4 e7e5");
    const u64 played = r->board.Key;
    ASSERT_NE(TransTable, nullptr);
    for (u32 i : {5u, last}) TransTable[i] = Tentry{77, 1};
    TTClear(0);  // the age alone
    for (int a = 0; a < 9; a++) TTNewSearch();
    r->Command(c.line);
    for (u32 i : {5u, last}) {
      EXPECT_EQ(TransTable[i].Check, c.clears ? 0u : 77u) << c.line << " entry " << i;
      EXPECT_EQ(TransTable[i].Data, c.clears ? 0u : 1u) << c.line << " entry " << i;
    }
    EXPECT_EQ(TTCurrentAge(), c.clears ? 0 : 9) << c.line;
    EXPECT_EQ(r->board.Key, c.keepsPosition ? played : startKey) << c.line;
  }
  r->Command("setoption name Hash value 64");
}

}  // namespace
