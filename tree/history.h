// Killer moves and history values of quiet cut-off moves.
#pragma once

#include "board/board.h"
#include "movegen/movegen.h"

struct THistory {
  Move Killers[65][3];  // [ply 0..64][slot 1..2]; slot 0 unused
  SignedArray<i32[64], -6, 6> HistoryValue;
};

// History values stay within +-HistoryLimit.
constexpr i32 HistoryLimit = 16383;

extern i32 DepthSquared[129];

void InitHistoryTables();  // fills DepthSquared
void ClearHistory(THistory& history);
void UpdateHistory(const TBoard& board, THistory& history, Move m, int ply, int depth, int piece, int to,
                   const TMoveList& tried);
