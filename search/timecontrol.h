// The clock's allowances for one move.
#pragma once

#include "board/board.h"

struct TAllowances {
  u32 Budget;  // the normal allowance
  u32 Max;     // the larger one, after a swing of the score or a new best move
};

// Both allowances leave reserve milliseconds on the clock; with less than
// that left they are 0 and the search answers after its first iteration.
TAllowances ClockAllowances(const TBoard& board, i32 wtime, i32 btime, i32 winc, i32 binc, i32 movestogo,
                            u32 reserve);
// The move time a "go movetime T" allows: T less the reserve, at least 0.
u32 MoveTimeAllowance(i32 moveTime, u32 reserve);
