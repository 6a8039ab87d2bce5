// Clock allowances of a timed search, and the input poll made while thinking.
#include "search/timecontrol.h"

#include <string>

#include "io/console.h"

TTimeControl SearchControl;

namespace {

// A clock or move count below zero cannot be meant; reading it as 0 keeps
// every allowance finite, so a timed search always ends.
i32 NotNegative(i32 v) { return v < 0 ? 0 : v; }

// "quit" ends the search as "stop" does, and then the program: a GUI that
// quits during an analysis waits for the engine to go.
bool EndsSearch(const std::string& line) {
  if (line == "quit") SearchControl.QuitRead = true;
  return line == "stop" || line == "quit";
}

void TakeClockAllowances() {
  SearchControl.TimeBudget = SearchControl.SavedBudget;
  SearchControl.TimeMax = SearchControl.SavedMax;
  SearchControl.BaseBudget = SearchControl.TimeBudget;
}

}  // namespace

void SetTimeBudget(const TBoard& board, i32 wtime, i32 btime, i32 winc, i32 binc, i32 movestogo, u32 reserve) {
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
  SearchControl.TimeBudget = budget > max ? max : budget;
  SearchControl.TimeMax = max;
}

u32 MoveTimeAllowance(i32 moveTime, u32 reserve) {
  return u32(moveTime) > reserve ? u32(moveTime) - reserve : 0;
}

void PollInput(bool& stop, bool inFirstIteration) {
  if (!inFirstIteration) {
    const u32 elapsed = TickCount() - SearchControl.StartTime;
    if (elapsed >= SearchControl.TimeBudget) stop = true;
    if (elapsed >= SearchControl.MoveTimeLimit) {
      stop = true;
      SearchControl.LimitStop = true;
    }
  }
  const i32 n = InputAvailable();
  if (n == 0) {
    if (InputEnded()) stop = true;  // nobody is left to say "stop"
    return;
  }
  const std::string line = ReadLine(n);
  if (EndsSearch(line))
    stop = true;
  else if (line == "ponderhit")
    TakeClockAllowances();
  else if (line == "isready")
    WriteLine("readyok");  // a GUI may ask at any time; silence looks like a hung engine
}

void WaitForStop() {
  while (true) {
    const i32 n = InputAvailable();
    if (n == 0) {
      if (InputEnded()) return;
      WaitForInput(-1);
      continue;
    }
    const std::string line = ReadLine(n);
    if (EndsSearch(line) || line == "ponderhit") return;
    if (line == "isready") WriteLine("readyok");
  }
}
