// The principal-variation record, and the tests every node makes of itself and its moves.
#pragma once

#include "board/board.h"
#include "movegen/movegen.h"
#include "store/scores.h"

struct TPvLine {
  i32 Count;
  Move Moves[129];  // 1-based
};

bool IsDraw(const TBoard& board);
i32 NonPawnCount(const TBoard& board, int side);
// 0 legal, 1 illegal, 2 legal only if the own king is not attacked after it.
int LegalityMark(const TBoard& board, const TCheckInfo& ci, Move m);
bool GivesCheck(TBoard& board, const TCheckInfo& ci, Move m);
