// Clock allowances and the input poll the search calls.
#pragma once

#include "board/board.h"

struct TTimeControl {
  u32 StartTime;
  u32 TimeBudget;
  u32 TimeMax;
  u32 SavedBudget;
  u32 SavedMax;
  u32 BaseBudget;
  i32 Age;
  u32 Nodes;
  bool Stop;
  i32 PollCountdown;
  bool PonderOn;
};

extern TTimeControl SearchControl;

constexpr u32 PonderAllowance = 86400000;
constexpr u32 InfiniteAllowance = 172800000;

void SetTimeBudget(const TBoard& board, i32 wtime, i32 btime, i32 winc, i32 binc, i32 movestogo);
void PollInput(bool& stop);
void WaitForStop();
