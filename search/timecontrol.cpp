// The clock's allowances of a timed search.
#include "search/timecontrol.h"

namespace {

// A clock or move count below zero cannot be meant; reading it as 0 keeps
// every allowance finite, so a timed search always ends.
i32 NotNegative(i32 v) { return v < 0 ? 0 : v; }

}  // namespace

TAllowances ClockAllowances(const TBoard& board, i32 wtime, i32 btime, i32 winc, i32 binc, i32 movestogo,
                            u32 reserve) {
  const i32 t = NotNegative(board.SideToMove == White ? wtime : btime);
  const i32 inc = NotNegative(board.SideToMove == White ? winc : binc);
  const i32 m = NotNegative(movestogo);
  u32 budget, max;
  if (m == 0) {
    // Unsigned sum: a huge clock plus a huge increment must not overflow.
    budget = inc > 0 ? u32(t / 20) + u32(inc) : u32(t / 30);
    max = u32(inc > 0 ? t / 2 : t / 4);
  } else if (m == 1) {
    budget = u32(t / 2);
    max = u32(3 * (t / 4));
  } else {
    budget = u32(m < 20 ? t / m : t / 20);
    max = u32(t / 4);
  }
  // The increment only comes once the move is on the board, so it cannot
  // pay for the reserve.
  const u32 usable = u32(t) > reserve ? u32(t) - reserve : 0;
  if (max > usable) max = usable;
  return {budget > max ? max : budget, max};
}

u32 MoveTimeAllowance(i32 moveTime, u32 reserve) {
  return u32(moveTime) > reserve ? u32(moveTime) - reserve : 0;
}
