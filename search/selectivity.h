// What makes the main search selective: extensions of forcing moves, the
// reduction tables of late quiet moves, the pruning margins and counts, and
// the two threat tests of the null-move step and of move-count pruning.
#pragma once

#include "board/board.h"

// Indexed by node type: [0] a null-window node, [1] a PV node.
constexpr i32 CheckExtension[2] = {1, 2};
constexpr i32 SeventhRankExtension[2] = {0, 2};
constexpr i32 PassedPushExtension[2] = {0, 2};
constexpr i32 PieceCaptureExtension[2] = {0, 2};
constexpr i32 SingularMinDepth[2] = {16, 12};
constexpr i32 IidMinDepth[2] = {16, 10};

// Razoring reads depths 2..7 only; the entries below 2 are never used.
constexpr i32 RazorMargin[8] = {0, 0, 240, 260, 280, 300, 320, 340};
constexpr i32 FutilityMargin[14] = {125, 125, 150, 175, 200, 225, 250, 275, 300, 325, 350, 375, 400, 425};
constexpr i32 MoveCountLimit[14] = {3, 3, 4, 5, 7, 9, 12, 15, 19, 23, 28, 33, 39, 45};

constexpr int ReductionRows = 32;
constexpr int ReductionColumns = 63;
// [row 1..32][column 1..63] in half plies; row 0 and column 0 stay 0.
extern i32 ReductionPv[ReductionRows + 1][ReductionColumns + 1];
extern i32 ReductionNonPv[ReductionRows + 1][ReductionColumns + 1];

void InitReductionTables();

// Row of a node's depth and column of its legal-move count, clamped into
// the tables so that no depth or move count can read outside them.
inline int ReductionRow(int depth) {
  const int row = depth / 2;
  return row < 1 ? 1 : (row > ReductionRows ? ReductionRows : row);
}
inline int ReductionColumn(int moveCount) {
  return moveCount < 1 ? 1 : (moveCount > ReductionColumns ? ReductionColumns : moveCount);
}

struct TExtension {
  i32 Amount;      // 0..2 half plies
  bool Dangerous;  // exempt from move pruning and from the late-move reduction
};

TExtension ExtensionOf(const TBoard& board, Move m, bool givesCheck, bool pvNode, int pieces);

// A white pawn on the seventh rank or a black pawn on the second, whoever
// is to move: a static margin says nothing about a position that is one
// push away from a new queen.
bool PawnAboutToPromote(const TBoard& board);

// The quiet move m leaves the threat t (the opponent's best reply to a
// null move) unanswered.
bool IgnoresThreat(const TBoard& board, Move m, Move t);
// The threat t comes from, or was opened by, the move p that led here.
bool ConnectedThreat(const TBoard& board, Move p, Move t);
