// The draw test and the legality and gives-check marks made before a move.
#include "tree/node.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/move.h"

namespace {

TBoard board;

void Set(const char* fen) { ASSERT_TRUE(SetPosition(fen, board)) << fen; }

void Play(const std::vector<const char*>& moves) {
  for (const char* text : moves) {
    const Move m = TextToMove(text, board);
    ASSERT_NE(m, 0u) << text;
    TUndo undo;
    SaveState(board, undo);
    PlayMove(board, m, undo);
  }
}

TEST(IsDraw, FiftyMoveRule) {
  const struct {
    const char* fen;
    bool draw;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w - - 99 80", false},
      {"4k3/8/8/8/8/8/8/4K2R w - - 100 80", true},
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 100 80", false},  // in check: a mate may still come
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 101 80", true},
  };
  for (const auto& c : cases) {
    Set(c.fen);
    EXPECT_EQ(IsDraw(board), c.draw) << c.fen;
  }
}

TEST(IsDraw, RepetitionFourPliesBack) {
  Set(StartFen);
  const std::vector<const char*> dance = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (size_t i = 0; i < dance.size(); i++) {
    EXPECT_FALSE(IsDraw(board)) << i;
    Play({dance[i]});
  }
  EXPECT_TRUE(IsDraw(board));
}

TEST(IsDraw, OnlyEvenDistancesFromFourWithinTheReversibleRun) {
  const struct {
    int distance, rule50;
    bool draw;
  } cases[] = {{2, 10, false}, {3, 10, false}, {4, 10, true}, {5, 10, false},
               {6, 10, true},  {8, 7, false},  {8, 8, true}};
  for (const auto& c : cases) {
    Set("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    board.HistoryCount = 10;
    for (int i = 0; i < 10; i++) board.KeyHistory[i] = 1000 + i;
    board.KeyHistory[10] = board.Key;
    board.KeyHistory[10 - c.distance] = board.Key;
    board.Rule50 = c.rule50;
    EXPECT_EQ(IsDraw(board), c.draw) << c.distance << " " << c.rule50;
  }
}

TEST(IsDraw, LargeHalfMoveClockLooksNoFurtherThanTheHistory) {
  Set("4k3/8/8/8/8/8/8/4K2R w - - 90 60");
  EXPECT_FALSE(IsDraw(board));
  // What lies below the first entry must never be compared, even if it
  // happens to hold the key.
  board.KeyHistory[KeyHistorySize - 1] = board.Key;
  board.HistoryCount = 2;
  EXPECT_FALSE(IsDraw(board));
  Set("4k3/8/8/8/8/8/8/4K2R w - - 90 60");
  Play({"e1d1", "e8d8", "d1e1", "d8e8"});
  EXPECT_TRUE(IsDraw(board));
}

TEST(NonPawnCount, CountsPiecesWithTheKing) {
  Set("4k3/pp6/8/8/8/8/PPP5/RN2K3 w - - 0 1");
  EXPECT_EQ(NonPawnCount(board, White), 3);
  EXPECT_EQ(NonPawnCount(board, Black), 1);
}

struct TMoveCase {
  const char* fen;
  const char* move;
  int mark;
  bool check;
};

TEST(MoveTests, MarksAndChecks) {
  const TMoveCase cases[] = {
      // A rook pinned on the e-file: along the line, onto the pinner, off it.
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", 0, false},
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e8", 0, true},
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2a2", 1, false},
      // A bishop pinned on a diagonal.
      {"4k3/8/8/b7/8/8/3B4/4K3 w - - 0 1", "d2c3", 0, false},
      {"4k3/8/8/b7/8/8/3B4/4K3 w - - 0 1", "d2a5", 0, false},
      {"4k3/8/8/b7/8/8/3B4/4K3 w - - 0 1", "d2e3", 1, false},
      // King moves are settled by making them.
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d2", 2, false},
      // In check every generated evasion is legal.
      {"4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1", "a1a2", 0, false},
      // Discovered checks by a knight and a pawn, and a pawn that stays on the line.
      {"k7/8/8/8/N7/8/8/R3K3 w - - 0 1", "a4c3", 0, true},
      {"k7/8/8/8/8/P7/8/R3K3 w - - 0 1", "a3a4", 0, false},
      {"7k/8/8/8/8/2P5/8/B3K3 w - - 0 1", "c3c4", 0, true},
      // Castling whose rook checks, including the king as the only shield
      // between its own rook and the enemy king.
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 2, true},
      {"8/8/8/8/8/8/8/2k1K2R w K - 0 1", "e1g1", 2, true},
      {"8/8/8/8/8/8/8/1k2K2R w K - 0 1", "e1g1", 2, true},
      {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 2, true},
      {"2k5/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 2, false},
      {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8", 2, true},
      // The same for castling written as king takes rook.
      {"5k2/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", 2, true},
      {"7k/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", 2, false},
      {"8/8/8/8/8/8/8/2k1K1R1 w G - 0 1", "e1g1", 2, true},
      {"3k4/8/8/8/8/8/8/1R2K3 w B - 0 1", "e1b1", 2, true},
      {"1r2k3/8/8/8/8/8/8/5K2 b b - 0 1", "e8b8", 2, false},
      // En passant: direct, uncovered by the captured pawn, and quiet.
      {"8/2k5/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", 2, true},
      {"8/5k2/8/3pP3/8/1B6/8/4K3 w - d6 0 2", "e5d6", 2, true},
      {"8/7k/8/3pP3/8/1B6/8/4K3 w - d6 0 2", "e5d6", 2, false},
      // Promotions: the new piece checks from its square, or not.
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", 0, true},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", 0, false},
      {"8/4P3/3k4/8/8/8/8/4K3 w - - 0 1", "e7e8n", 0, true},
      {"8/4P3/3k4/8/8/8/8/4K3 w - - 0 1", "e7e8q", 0, false},
      {"3r4/4P3/8/8/8/8/7k/4K3 w - - 0 1", "e7d8q", 0, false},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", 0, true},
  };
  for (const auto& c : cases) {
    Set(c.fen);
    TCheckInfo ci;
    FillCheckInfo(board, ci);
    const Move m = TextToMove(c.move, board);
    ASSERT_NE(m, 0u) << c.fen << " " << c.move;
    EXPECT_EQ(LegalityMark(board, ci, m), c.mark) << c.fen << " " << c.move;
    EXPECT_EQ(GivesCheck(board, ci, m), c.check) << c.fen << " " << c.move;
  }
}

// Every generated move of a position and of its children, with both marks
// compared against the truth found by making the move.
void CrossCheck(int depth, int& moves) {
  TCheckInfo ci;
  FillCheckInfo(board, ci);
  TMoveList list;
  if (board.InCheck)
    GenerateEvasions(board, list, ci);
  else
    GenerateAll(board, list);
  const int us = board.SideToMove;
  for (int i = 1; i <= list.Count; i++) {
    const Move m = list.Moves[i];
    const int mark = LegalityMark(board, ci, m);
    const bool gives = GivesCheck(board, ci, m);
    TUndo undo;
    SaveState(board, undo);
    MakeMove(us, m, board, undo);
    const bool legal = !IsAttacked(us ^ 1, board.KingSq[us], board);
    const bool check = IsAttacked(us, board.KingSq[us ^ 1], board);
    if (mark != 2) {
      EXPECT_EQ(mark == 0, legal) << MoveToText(m);
    }
    if (legal) {
      EXPECT_EQ(gives, check) << MoveToText(m);
      moves++;
      board.InCheck = check;
      if (depth > 1) CrossCheck(depth - 1, moves);
    }
    UnmakeMove(us, board, undo);
  }
}

TEST(MoveTests, AgreeWithMakingTheMoveOnThePerftSuite) {
  int positions = 0, moves = 0;
  for (const char* file : {"/perft.epd", "/perft960.epd"}) {
    std::ifstream in(std::string(VEXAL_TEST_DATA) + file);
    ASSERT_TRUE(in) << file;
    for (std::string line; std::getline(in, line);) {
      const size_t semi = line.find(';');
      if (semi == std::string::npos) continue;
      const std::string fen = line.substr(0, semi);
      ASSERT_TRUE(SetPosition(fen, board)) << fen;
      SCOPED_TRACE(fen);
      CrossCheck(2, moves);
      positions++;
    }
  }
  EXPECT_GT(positions, 34);
  EXPECT_GT(moves, 10000);
}

}  // namespace
