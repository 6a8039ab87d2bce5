// Killer moves and history values, updated when a quiet move refutes a node.
#include "tree/history.h"

#include <algorithm>
#include <cstring>

i32 DepthSquared[129];

void InitHistoryTables() {
  for (int d = 0; d <= 128; d++) DepthSquared[d] = d * d;
}

void ClearHistory(THistory& history) { std::memset(&history, 0, sizeof(history)); }

void UpdateHistory(const TBoard& board, THistory& history, Move m, int ply, int depth, int piece, int to,
                   const TMoveList& tried) {
  // Captures and promotions are ordered by their material; evasions say
  // nothing about the quiet moves of ordinary positions.
  if (!IsQuiet(m) || board.InCheck) return;
  const i32 bonus = DepthSquared[std::clamp(depth, 0, 128)];

  i32& value = history.HistoryValue[piece][to & 63];
  value += bonus;
  if (value > HistoryLimit) value = HistoryLimit;

  Move* killers = history.Killers[std::clamp(ply, 0, 64)];
  if (killers[1] != m) {
    killers[2] = killers[1];
    killers[1] = m;
  }

  // The quiet moves tried before the refutation failed to cut: push them down
  // by the same amount so that the order adapts in both directions.
  for (int i = 1; i <= tried.Count; i++) {
    const Move t = tried.Moves[i];
    if (!IsQuiet(t)) continue;
    i32& old = history.HistoryValue[board.Squares[MoveFrom(t)]][MoveTo(t)];
    old -= bonus;
    if (old < -HistoryLimit) old = -HistoryLimit;
  }
}
