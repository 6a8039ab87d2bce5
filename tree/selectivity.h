// What makes the main search selective: extensions of forcing moves, the
// reduction tables of late quiet moves, the pruning margins and counts, and
// the two threat tests of the null-move step and of move-count pruning.
#pragma once

#include "board/board.h"
#include "tree/node.h"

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

inline bool IsMateBound(int beta) { return beta >= MateThreshold || beta <= -MateThreshold; }

// Razoring at a null-window node far below beta at shallow depth, unless a
// table move or a pawn about to promote says there is more to the position.
bool RazoringApplies(const TBoard& board, bool pvNode, int depth, int beta, Move tableMove, int adjusted);

// The node conditions shared by static null-move pruning and the null move:
// never at a PV node, in check, against a mate bound, or when the side to
// move has only king and pawns (where zugzwang is common).
inline bool NullMoveNode(bool pvNode, bool nullAllowed, bool inCheck, int beta, int pieces) {
  return !pvNode && nullAllowed && !inCheck && !IsMateBound(beta) && pieces > 1;
}
inline bool NullMoveTried(int depth, int adjusted, int beta) { return depth > 2 && adjusted >= beta; }
inline int NullMoveReduction(int depth, int adjusted, int beta) {
  return 6 + depth / 4 + (adjusted - 100 >= beta ? 2 : 0);
}
inline int StaticNullValue(int adjusted, int depth, int parentMoveNumber) {
  return adjusted - FutilityMargin[depth] + 2 * parentMoveNumber;
}

// The futility value of a quiet move searched at reducedDepth as the
// moveCount-th legal move; reducedDepth is 0..13.
inline int FutilityValue(int adjusted, int danger, int reducedDepth, int moveCount) {
  return adjusted + danger + FutilityMargin[reducedDepth] - 2 * moveCount;
}

// The depth the pruning rules of a null-window node judge a quiet move by:
// its depth after the move, reduced as the moveCount-th legal move would be,
// never below 0.
inline int PruningDepth(int newDepth, int row, int moveCount) {
  const int d = newDepth - ReductionNonPv[row][ReductionColumn(moveCount)];
  return d < 0 ? 0 : d;
}

// Move-count pruning applies to the moveCount-th legal move at this depth,
// once the node has a score (the move must still leave the threat unanswered).
inline bool PastMoveCountLimit(int depth, int moveCount, int best) {
  return depth < 14 && moveCount > MoveCountLimit[depth] && best > -MateThreshold;
}

// How many of the next `left` quiet moves of a null-window node, the first
// of them its moveCount-th legal move, the pruning rules may let through
// when they are plain quiet moves (no killer, extension or table move).
// From the first one dropped on, every later one is dropped too: the
// futility value only falls, and the reduction only grows, with the count.
inline int QuietMovesKept(int depth, int moveCount, int best, int adjusted, int danger, int beta, int left) {
  const int row = ReductionRow(depth);
  for (int k = 0; k < left; k++) {
    const int n = moveCount + k;
    const int d = PruningDepth(depth - 2, row, n);
    // Past the first of these moves the node has a score.
    if (PastMoveCountLimit(depth, n, k > 0 ? 0 : best) || (d < 14 && FutilityValue(adjusted, danger, d, n) < beta))
      return k;
  }
  return left;
}

// The singular test searches the node without the table move at half the
// depth, against the table score lowered by the depth in centipawns.
inline int SingularBeta(int tableScore, int depth) { return tableScore - depth; }
inline int SingularDepth(int depth) { return depth / 2; }

// The late-move reduction of a reducible move, 0 for none; the reduced
// search keeps at least one ply.
int LateMoveReduction(bool pvNode, int depth, int moveCount, int newDepth);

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
