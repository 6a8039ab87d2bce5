// The key worked out ahead of a move must be the key that playing it gives,
// for every kind of move: captures, en passant, double pushes with and
// without a pawn that could take, promotions, castling (Chess960's too) and
// lost rights. The search's prefetch hint is the same key but for castling,
// en passant and a double push that leaves an en-passant square.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "board/attacks.h"
#include "board/board.h"
#include "movegen/movegen.h"
#include "tree/tree.h"

namespace {

// Every pseudo-legal move of the position and, below the legal ones, of the
// positions they reach.
void CheckTree(TBoard& board, int depth, int& checked, int& hintsOff) {
  TMoveList list;
  GenerateAll(board, list);
  const int side = board.SideToMove;
  const u64 base = KeyAfterNullMove(board);
  for (int i = 1; i <= list.Count; i++) {
    const Move m = list.Moves[i];
    const u64 predicted = KeyAfterMove(board, m);
    const u64 hint = BucketHintAfter(board, base, m);
    const bool enPassant = IsCapture(m) && board.Squares[MoveTo(m)] == Empty;
    TUndo undo;
    SaveState(board, undo);
    MakeMove(side, m, board, undo);
    ASSERT_EQ(predicted, board.Key) << "move " << m << " at depth " << depth;
    if (undo.Castled || enPassant || board.EpSquare >= 0)
      hintsOff += hint != board.Key;
    else
      ASSERT_EQ(hint, board.Key) << "move " << m << " at depth " << depth;
    checked++;
    if (depth > 1 && !IsAttacked(side ^ 1, board.KingSq[side], board)) {
      board.InCheck = IsAttacked(side, board.KingSq[side ^ 1], board);
      CheckTree(board, depth - 1, checked, hintsOff);
    }
    UnmakeMove(side, board, undo);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(KeyAfterMove, MatchesTheKeyOfThePlayedMove) {
  int positions = 0, checked = 0, hintsOff = 0;
  for (const char* file : {"/perft.epd", "/perft960.epd"}) {
    std::ifstream in(std::string(VEXAL_TEST_DATA) + file);
    std::string line;
    while (std::getline(in, line)) {
      const size_t semi = line.find(';');
      if (semi == std::string::npos) continue;
      TBoard board;
      ASSERT_TRUE(SetPosition(line.substr(0, semi), board)) << line;
      CheckTree(board, 2, checked, hintsOff);
      ASSERT_FALSE(testing::Test::HasFatalFailure()) << line;
      positions++;
    }
  }
  EXPECT_GT(positions, 34);
  EXPECT_GT(checked, 15000);
  EXPECT_GT(hintsOff, 0);
}

}  // namespace
