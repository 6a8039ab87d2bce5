// Killer slots and history values after quiet cut-offs.
#include "tree/history.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/move.h"

namespace {

// White has quiet moves for knight, rook and king here, and one capture, e4d5.
const char* const QuietFen = "4k3/8/8/3p4/4P3/8/8/R3K1N1 w - - 0 1";
// The rook on e2 checks the white king, yet e1f1 is still an ordinary quiet move.
const char* const CheckFen = "4k3/8/8/8/8/8/4r3/R3K1N1 w - - 0 1";

struct History : testing::Test {
  TBoard board;
  THistory history;
  TMoveList tried{};
  void SetUp() override {
    ASSERT_TRUE(SetPosition(QuietFen, board));
    ClearHistory(history);
  }
  Move M(const char* text) { return TextToMove(text, board); }
  // The pre-increment fills the list from index 1, so Count is also the index of the last move.
  void Try(const char* text) { tried.Moves[++tried.Count] = M(text); }
  // The moving piece is read from the board and the move is not played, so m must start from a
  // square of the current position.
  void CutOff(Move m, int ply, int depth) {
    UpdateHistory(board, history, m, ply, depth, board.Squares[MoveFrom(m)], MoveTo(m), tried);
  }
};

TEST(HistoryTables, DepthSquaredIsTheSquareOfTheDepth) {
  for (int d = 0; d <= 128; d++) EXPECT_EQ(DepthSquared[d], d * d);
}

// At depth 10 the step is 10 * 10 = 100: added for the cut-off move, taken off for each quiet move
// tried before it.
TEST_F(History, BonusForTheCutoffMalusForQuietMovesTriedBefore) {
  Try("a1a2");
  Try("e4d5");  // a capture tried first keeps its value
  Try("e1d1");
  const Move cut = M("g1f3");
  CutOff(cut, 5, 10);
  EXPECT_EQ(history.HistoryValue[Knight][MoveTo(cut)], 100);
  EXPECT_EQ(history.HistoryValue[Rook][SquareFromText("a2")], -100);
  EXPECT_EQ(history.HistoryValue[King][SquareFromText("d1")], -100);
  EXPECT_EQ(history.HistoryValue[Pawn][SquareFromText("d5")], 0);
  EXPECT_EQ(history.Killers[5][1], cut);
  EXPECT_EQ(history.Killers[5][2], 0u);
}

TEST_F(History, ValuesSaturateAtTheLimits) {
  // Values stay within +-16383: 16300 + 100 would be 16400 and is held at 16383, while 16300 - 100
  // = 16200 fits.
  const struct {
    i32 before, bonusAfter, malusAfter;
  } cases[] = {{16300, 16383, 16200}, {-16300, -16200, -16383}, {16383, 16383, 16283}, {0, 100, -100}};
  const Move cut = M("g1f3"), other = M("a1a2");
  for (const auto& c : cases) {
    ClearHistory(history);
    // Without this, a1a2 would pile up in the list, one more entry per case.
    tried.Count = 0;
    history.HistoryValue[Knight][MoveTo(cut)] = c.before;
    history.HistoryValue[Rook][MoveTo(other)] = c.before;
    Try("a1a2");
    CutOff(cut, 3, 10);
    EXPECT_EQ(history.HistoryValue[Knight][MoveTo(cut)], c.bonusAfter) << c.before;
    EXPECT_EQ(history.HistoryValue[Rook][MoveTo(other)], c.malusAfter) << c.before;
  }
}

TEST_F(History, CapturesPromotionsAndNodesInCheckChangeNothing) {
  THistory untouched;
  Try("a1a2");
  const Move capture = M("e4d5");
  // Built by hand, as no pawn can promote here. It shares its squares with the quiet g1f3, so only
  // the promotion bits set it apart.
  const Move promotion = MakeMoveWord(SquareFromText("g1"), SquareFromText("f3"), u32(Queen) << 12);
  for (Move m : {capture, promotion}) {
    CutOff(m, 4, 12);
    ClearHistory(untouched);
    EXPECT_EQ(std::memcmp(&history, &untouched, sizeof(history)), 0) << MoveToText(m);
  }
  // The list still holds a1a2 and a rook still stands on a1, so a wrongly given malus would show
  // here too.
  ASSERT_TRUE(SetPosition(CheckFen, board));
  CutOff(M("e1f1"), 4, 12);
  EXPECT_EQ(std::memcmp(&history, &untouched, sizeof(history)), 0);
}

TEST_F(History, KillerSlotsShiftNewestFirst) {
  const Move a = M("g1f3"), b = M("a1a2"), c = M("e1d1");
  // The steps build on each other, so their order matters: after b, a the slots hold a, b; then c
  // pushes b out.
  const struct {
    Move cut, first, second;
  } steps[] = {
      {a, a, 0}, {a, a, 0},  // the same killer again changes nothing
      {b, b, a}, {a, a, b},  // a second-slot killer moves up
      {c, c, a},
  };
  for (const auto& s : steps) {
    CutOff(s.cut, 7, 4);
    EXPECT_EQ(history.Killers[7][1], s.first);
    EXPECT_EQ(history.Killers[7][2], s.second);
  }
  // The neighbouring plies must keep empty slots.
  EXPECT_EQ(history.Killers[6][1], 0u);
  EXPECT_EQ(history.Killers[8][1], 0u);
}

TEST_F(History, ClearingForgetsEverything) {
  // Leaves a killer and a history value behind, so that the clearing has something to remove.
  CutOff(M("g1f3"), 2, 20);
  ClearHistory(history);
  THistory zero;
  std::memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(std::memcmp(&history, &zero, sizeof(history)), 0);
}

}  // namespace
