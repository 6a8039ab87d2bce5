// Extensions, reductions and the pruning guards of the main search.
#include <gtest/gtest.h>

#include <string>

#include "board/move.h"
#include "tree/node.h"
#include "tree/selectivity.h"

namespace {

// Checks the rules that decide how deep a move is searched, by calling them directly with small
// positions or bare numbers; no search runs here. Depths, extensions and reductions count in half
// plies, so 2 is a full ply. BoardOf turns a FEN into a board for the table-driven tests, which
// then read their moves from text on that board and insist on a nonzero move before they judge the
// rule.
TBoard BoardOf(const std::string& fen) {
  TBoard board;
  EXPECT_TRUE(SetPosition(fen, board)) << fen;
  return board;
}

TEST(ReductionTables, RowsFollowTheNaturalLogarithm) {
  struct Span {
    bool pv;
    int row, firstColumn, lastColumn, value;
  };
  // The spans meet where a value steps. For row 2 off the PV, column 8 gives 0.33 + ln 2 ln 8 /
  // 2.25 = 0.97 plies, less than one, so 0; column 9 gives 1.007, so 2 half plies.
  const Span spans[] = {
      {false, 1, 1, 63, 0},  {true, 1, 1, 63, 0},   {false, 2, 1, 8, 0},   {false, 2, 9, 44, 2},
      {false, 2, 45, 63, 3}, {false, 3, 1, 3, 0},   {false, 3, 4, 10, 2},  {false, 3, 11, 30, 3},
      {false, 3, 31, 63, 4}, {false, 32, 63, 63, 13}, {true, 3, 1, 15, 0}, {true, 3, 16, 60, 2},
      {true, 3, 61, 63, 3},  {true, 32, 63, 63, 9},
  };
  for (const Span& s : spans)
    for (int c = s.firstColumn; c <= s.lastColumn; c++) {
      const i32 got = s.pv ? ReductionPv[s.row][c] : ReductionNonPv[s.row][c];
      EXPECT_EQ(got, s.value) << (s.pv ? "pv" : "non-pv") << " row " << s.row << " column " << c;
    }
  // The smallest reduction is a whole ply. The sums catch a build whose
  // floating point rounds an entry differently (the 32-bit x87 unit).
  int pvSum = 0, nonPvSum = 0;
  // Rows and columns start at 1, which is also the lowest index the clamps below return.
  for (int r = 1; r <= ReductionRows; r++)
    for (int c = 1; c <= ReductionColumns; c++) {
      EXPECT_NE(ReductionPv[r][c], 1);
      EXPECT_NE(ReductionNonPv[r][c], 1);
      pvSum += ReductionPv[r][c];
      nonPvSum += ReductionNonPv[r][c];
    }
  EXPECT_EQ(pvSum, 9849);
  EXPECT_EQ(nonPvSum, 14875);
}

TEST(ReductionTables, IndexIsClampedIntoTheTables) {
  EXPECT_EQ(ReductionRow(0), 1);
  // The row is half the depth, rounded down: 5 / 2 = 2. Depth 0 would give row 0 and is lifted to
  // 1. The move count is the column as it stands.
  EXPECT_EQ(ReductionRow(5), 2);
  EXPECT_EQ(ReductionRow(200), ReductionRows);
  EXPECT_EQ(ReductionColumn(0), 1);
  EXPECT_EQ(ReductionColumn(9), 9);
  EXPECT_EQ(ReductionColumn(250), ReductionColumns);
}

TEST(LateMoveReduction, TableEntryCutSoTheReducedSearchKeepsOnePly) {
  struct Case {
    bool pv;
    int depth, moveCount, newDepth, reduction;
  };
  const Case cases[] = {
      {false, 5, 9, 3, 1},    // row 2 gives 2, cut so that 3 - r = 2
      {false, 5, 8, 3, 0},    // row 2 below column 9 gives nothing
      {false, 12, 9, 10, 4},  // row 6, column 9: x = 0.33 + ln 6 ln 9 / 2.25 = 2.08
      {false, 8, 63, 6, 4},   // 5 from the table would leave 1 half ply
      {true, 6, 15, 4, 0},    // row 3 of the PV table starts at column 16
      {true, 6, 16, 4, 2},
      {true, 64, 63, 62, 9},
  };
  // Each result is the smaller of the table entry and newDepth - 2. At depth 8 and move 63 the
  // table gives 5, but 6 - 2 = 4 wins; at depth 12 and move 9 the entry 4 stays, being below 10 -
  // 2 = 8.
  for (const Case& c : cases)
    EXPECT_EQ(LateMoveReduction(c.pv, c.depth, c.moveCount, c.newDepth), c.reduction)
        << "depth " << c.depth << " count " << c.moveCount << (c.pv ? " pv" : "");
}

TEST(ExtensionOf, ForcingMovesByNodeType) {
  struct Case {
    const char* what;
    const char* fen;
    const char* move;
    bool pv;
    int amount;
    bool dangerous;
  };
  // Amount and Dangerous are judged apart: b6b7 at a null-window node gains no depth and is still
  // flagged. A PV node grants a full ply where a null-window node gives a half ply or nothing.
  const Case cases[] = {
      {"checking passed push to the 7th, PV: 2+2+2 capped", "4k3/8/5P2/8/8/8/8/4K3 w - - 0 1", "f6f7", true, 2, true},
      {"same at a null-window node: losing check, no extension", "4k3/8/5P2/8/8/8/8/4K3 w - - 0 1", "f6f7", false, 0,
       true},
      {"safe check at a null-window node", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", false, 1, true},
      {"safe check at a PV node", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", true, 2, true},
      {"quiet rook move", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", true, 0, false},
      {"pawn to the 7th, null window", "4k3/p7/1P6/8/8/8/8/4K3 w - - 0 1", "b6b7", false, 0, true},
      {"black pawn to the 2nd, PV", "4k3/8/8/8/8/6p1/7P/4K3 b - - 0 1", "g3g2", true, 2, true},
      {"passed push, PV", "4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2a4", true, 2, true},
      {"push blocked by a pawn on the next file", "4k3/1p6/8/8/8/8/P7/4K3 w - - 0 1", "a2a4", true, 0, false},
      {"piece taken with king and pawns only, PV", "4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", true, 2, true},
      {"piece taken with king and pawns only, null window", "4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", false, 0,
       true},
      {"pawn taken never counts", "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", true, 0, false},
      {"piece taken while a knight is left", "4k3/8/8/8/8/8/3n4/4K1N1 w - - 0 1", "e1d2", true, 0, false},
      {"en passant is no piece capture", "4k3/4p3/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true, 0, false},
  };
  for (const Case& c : cases) {
    TBoard board = BoardOf(c.fen);
    const Move m = TextToMove(c.move, board);
    ASSERT_NE(m, 0u) << c.what;
    TCheckInfo ci;
    // GivesCheck reads this record, so it has to be filled from the same position first.
    FillCheckInfo(board, ci);
    const bool check = GivesCheck(board, ci, m);
    // The count is taken for the moving side before the move is made. The spare knight on g1 makes
    // the difference between 2 and 0 when the king takes on d2.
    const TExtension e = ExtensionOf(board, m, check, c.pv, NonPawnCount(board, board.SideToMove));
    EXPECT_EQ(e.Amount, c.amount) << c.what;
    EXPECT_EQ(e.Dangerous, c.dangerous) << c.what;
  }
}

TEST(Threats, IgnoresThreatOnlyWhenNothingAnswersIt) {
  struct Case {
    const char* what;
    const char* fen;
    const char* move;
    const char* threat;  // nullptr: no threat
    bool ignores;
  };
  // The two interpositions differ only in the pawn on c5. It covers d6, so a rook taking there is
  // lost; without it the knight on d6 is simply captured.
  const Case cases[] = {
      {"no threat at all", "3rk3/8/8/8/3N4/8/2P5/4K3 w - - 0 1", "c2c3", nullptr, true},
      {"the threatened knight steps away", "3rk3/8/8/8/3N4/8/2P5/4K3 w - - 0 1", "d4b5", "d8d4", false},
      {"a pawn covers the knight", "3rk3/8/8/8/3N4/8/2P5/4K3 w - - 0 1", "c2c3", "d8d4", false},
      {"a pawn move that covers nothing", "3rk3/8/8/8/3N4/8/2P5/4K3 w - - 0 1", "c2c4", "d8d4", true},
      {"cover is no answer to a pawn taking the queen", "4k3/8/8/4p3/3Q4/8/2P5/4K3 w - - 0 1", "c2c3", "e5d4", true},
      {"safe interposition", "3rk3/8/8/1NP5/3N4/8/8/4K3 w - - 0 1", "b5d6", "d8d4", false},
      {"interposition that loses the piece", "3rk3/8/8/1N6/3N4/8/8/4K3 w - - 0 1", "b5d6", "d8d4", true},
  };
  for (const Case& c : cases) {
    TBoard board = BoardOf(c.fen);
    const Move m = TextToMove(c.move, board);
    ASSERT_NE(m, 0u) << c.what;
    Move t = 0;
    if (c.threat != nullptr) {
      // The threat is the opponent's move, read as if it were its turn.
      TBoard opponent = board;
      // Moves are read for the side to move, so the turn is flipped on a copy and the tested board
      // keeps its own.
      opponent.SideToMove ^= 1;
      t = TextToMove(c.threat, opponent);
      ASSERT_NE(t, 0u) << c.what;
    }
    // The move is not made first; the rule compares both moves on the position before either.
    EXPECT_EQ(IgnoresThreat(board, m, t), c.ignores) << c.what;
  }
}

TEST(Threats, ConnectedThreatComesFromTheLastMove) {
  const TBoard board = BoardOf("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  auto mv = [](int from, int to) { return MakeMoveWord(from, to); };
  // Squares count from a1 = 0 along the ranks, so d4 is 3 + 8 x 3 = 27. The squares c3 to g7 lie
  // on one diagonal, which the line-opening case needs.
  constexpr int a1 = 0, c3 = 18, d4 = 27, e5 = 36, f6 = 45, g7 = 54, b2 = 9, h1 = 7, h8 = 63;
  struct Case {
    const char* what;
    Move previous, threat;
    bool connected;
  };
  // The board holds only the two kings, away from these squares, so the answers come from the from
  // and to squares. In the third connected case e5 is left empty and the threat c3 to g7 runs
  // across it.
  const Case cases[] = {
      {"no threat", mv(a1, c3), 0, false},
      {"no previous move (after a null move)", 0, mv(b2, h8), false},
      {"the piece just moved makes the threat", mv(a1, c3), mv(c3, g7), true},
      {"the threat goes to the square just left", mv(f6, h1), mv(c3, f6), true},
      {"the move opened the threat's line", mv(e5, h1), mv(c3, g7), true},
      {"unrelated squares", mv(a1, b2), mv(d4, f6), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ConnectedThreat(board, c.previous, c.threat), c.connected) << c.what;
}

TEST(NullMove, NeverAtPvInCheckAgainstMateBoundsWithPawnsOnlyOrShallow) {
  struct Case {
    const char* what;
    bool pv, allowed, inCheck;
    int beta, pieces, depth;
    bool tried;
  };
  // Each row changes one value of the first one, so a wrong answer points to the condition that
  // broke. The mate bounds are exclusive: 31872 is refused and 31871 allowed.
  const Case cases[] = {
      {"ordinary null-window node", false, true, false, 50, 3, 6, true},
      {"PV node", true, true, false, 50, 3, 6, false},
      {"null move not allowed", false, false, false, 50, 3, 6, false},
      {"in check", false, true, true, 50, 3, 6, false},
      {"beta at the mate threshold", false, true, false, 31872, 3, 6, false},
      {"beta at the losing mate threshold", false, true, false, -31872, 3, 6, false},
      {"beta just inside the mate threshold", false, true, false, 31871, 3, 6, true},
      {"king and pawns only", false, true, false, 50, 1, 6, false},
      {"king and one piece", false, true, false, 50, 2, 6, true},
      {"depth 2", false, true, false, 50, 3, 2, false},
      {"depth 3", false, true, false, 50, 3, 3, true},
  };
  for (const Case& c : cases) {
    const int adjusted = c.beta;  // at beta: the evaluation alone would allow it
    const bool tried =
        NullMoveNode(c.pv, c.allowed, c.inCheck, c.beta, c.pieces) && NullMoveTried(c.depth, adjusted, c.beta);
    EXPECT_EQ(tried, c.tried) << c.what;
  }
  // An evaluation equal to beta is enough, as the rows above show; one point less is not.
  EXPECT_FALSE(NullMoveTried(6, 49, 50));
  EXPECT_EQ(NullMoveReduction(8, 149, 50), 8);
  // The evaluation is 100 above beta here and adds a full ply to the reduction; 99 above it, in
  // the line before, does not.
  EXPECT_EQ(NullMoveReduction(8, 150, 50), 10);
  // Depth alone raises the reduction too, even with the evaluation below beta.
  EXPECT_EQ(NullMoveReduction(27, 0, 50), 12);
}

TEST(Pruning, MarginsOfFutilityStaticNullAndSingular) {
  // Adjusted evaluation 0, danger 0, reduced depth 3, four moves counted.
  EXPECT_EQ(FutilityValue(0, 0, 3, 4), 167);
  EXPECT_EQ(FutilityValue(10, 30, 0, 1), 163);
  // The margin at depth 4 is 200, so 300 leaves 100; in the next line a danger of 7 raises the
  // value by 14.
  EXPECT_EQ(StaticNullValue(300, 4, 0), 100);
  EXPECT_EQ(StaticNullValue(300, 4, 7), 114);
  // At depth 16 the singular search runs at depth 8 with a margin of 16.
  EXPECT_EQ(SingularBeta(120, 16), 104);
  EXPECT_EQ(SingularDepth(16), 8);
  // Halving rounds down, so an odd depth gains nothing.
  EXPECT_EQ(SingularDepth(17), 8);
}

TEST(Pruning, NoStaticMarginWhileAPawnIsAboutToPromote) {
  struct Case {
    const char* fen;
    bool promoting;
  };
  // Pawns of both colours count whoever is to move, since either one can queen within the next
  // moves.
  const Case cases[] = {
      {"4k3/P7/8/8/8/8/8/4K3 b - - 0 1", true},   // white pawn on the 7th, black to move
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/7p/4K3 w - - 0 1", true},   // black pawn on the 2nd, white to move
      {"4k3/8/P7/8/8/8/8/4K3 w - - 0 1", false},  // the 6th rank is not enough
      {"4k3/7p/8/8/8/8/P7/4K3 w - - 0 1", false}, // pawns on their own start ranks
  };
  for (const Case& c : cases) {
    const TBoard board = BoardOf(c.fen);
    EXPECT_EQ(PawnAboutToPromote(board), c.promoting) << c.fen;
    // Far below beta at depth 3, razoring applies unless a pawn is about to queen.
    EXPECT_EQ(RazoringApplies(board, false, 3, 1000, 0, 0), !c.promoting) << c.fen;
  }
  const TBoard quiet = BoardOf("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  // This and the next three calls each spoil one argument of a call that razors: node type, depth,
  // beta, table move.
  EXPECT_FALSE(RazoringApplies(quiet, true, 3, 1000, 0, 0));     // PV node
  EXPECT_FALSE(RazoringApplies(quiet, false, 8, 1000, 0, 0));    // too deep
  EXPECT_FALSE(RazoringApplies(quiet, false, 3, 31872, 0, 0));   // mate bound
  EXPECT_FALSE(RazoringApplies(quiet, false, 3, 1000, 77, 0));   // a table move
  EXPECT_FALSE(RazoringApplies(quiet, false, 3, 260, 0, 0));     // 0 + 260 is not below 260
  // The comparison is strict: 0 + 260 lies below 261, so one more point of beta is enough.
  EXPECT_TRUE(RazoringApplies(quiet, false, 3, 261, 0, 0));
}

}  // namespace
