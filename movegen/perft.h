// Move-path enumeration: the count of legal move sequences of a given length,
// the standard check of the board and the generators.
#pragma once

#include "board/board.h"
#include "movegen/movegen.h"

// Leaves of the legal move tree `depth` plies deep. With bulkLeaves the last
// ply counts legal moves without playing them (pins and king safety decide);
// without it every move is made and rejected when it leaves the own king
// attacked. Both count the same tree.
u64 Perft(TBoard& board, int depth, bool bulkLeaves = true);

constexpr int MaxPerftDepth = 64;

// The legal root moves in generation order with the leaves below each.
struct TPerftDivide {
  i32 Count;
  Move Moves[MaxMoves + 1];  // 1-based
  u64 Nodes[MaxMoves + 1];
};

// Perft split by root move; returns the total (1 at depth 0, with no moves).
u64 PerftDivide(TBoard& board, int depth, TPerftDivide& divide);
