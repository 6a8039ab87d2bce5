// What one "go" asks of the search: the clocks, the limits and the moves
// to look at, read once from the command and handed to the search.
#pragma once

#include "board/board.h"
#include "movegen/movegen.h"

struct TSearchLimits {
  // The clocks as the GUI sent them; HasClock is false when the command
  // named none of them (a search without a clock has no time limit).
  i32 WTime = 0, BTime = 0, WInc = 0, BInc = 0, MovesToGo = 0;
  bool HasClock = false;
  bool Infinite = false;
  bool Ponder = false;
  // 0 means "no such limit".
  i32 Depth = 0;     // iterations, 1..64
  u64 Nodes = 0;     // counted nodes
  i32 MoveTime = 0;  // milliseconds after "go"
  i32 Mate = 0;      // moves
  // The moves the root may play; empty means every legal move.
  i32 SearchMoveCount = 0;
  Move SearchMoves[MaxMoves];
  // Milliseconds of the clock no allowance may use.
  i32 MoveOverhead = 30;
  // The number of best lines to find and report (the option MultiPV).
  i32 MultiPv = 1;
  // Tablebase probing (the Syzygy options): the depth in plies from which
  // the search probes, the 50-move rule, and the most pieces probed.
  i32 TbProbeDepth = 1;
  bool TbRule50 = true;
  i32 TbProbeLimit = 7;

  // A depth, node, move-time or mate limit: such a search reports every
  // finished iteration, where a clocked one keeps its first ones silent.
  bool HasSearchLimit() const { return Depth > 0 || Nodes > 0 || MoveTime > 0 || Mate > 0; }
};
