// The moves of the root, one record each: what the driver knows of a move
// between iterations and what it reports of it.
#pragma once

#include "movegen/movegen.h"
#include "tree/node.h"

// Above every node count: the last iteration's best move is tried first.
constexpr i32 RootBestOrder = 2100000000;

struct TRootMove {
  Move MoveWord = 0;
  // The key the root is sorted by, highest first: the static evaluation
  // after the move before the first iteration, then the nodes its last
  // search took, RootBestOrder for the last iteration's best move.
  i32 Order = 0;
  // Its score and line in the last finished iteration of a multi-line
  // search, and the score of the one before.
  i32 Score = -MateScore;
  i32 PreviousScore = -MateScore;
  TPvLine Line{0, {}};
  // Nodes its last search took.
  u64 Effort = 0;
  // Its rank by the tablebases (higher is better; 0 when unranked).
  i32 TbRank = 0;
};

struct TRootMoves {
  i32 Count = 0;
  TRootMove Moves[MaxMoves + 1];  // 1-based: Moves[1..Count]

  // The index of the move, or 0 when the root has no such move.
  int Find(Move m) const {
    for (int i = 1; i <= Count; i++)
      if (Moves[i].MoveWord == m) return i;
    return 0;
  }
  bool Contains(Move m) const { return Find(m) != 0; }
  // Keeps, in their order, the moves keep(move) is true for.
  template <class Keep>
  void KeepOnly(Keep keep) {
    int kept = 0;
    for (int i = 1; i <= Count; i++)
      if (keep(Moves[i].MoveWord)) {
        kept++;
        if (kept != i) Moves[kept] = Moves[i];
      }
    Count = kept;
  }
  // The same, unless it would keep none: then the list stays whole.
  template <class Keep>
  void KeepOnlyIfAny(Keep keep) {
    for (int i = 1; i <= Count; i++)
      if (keep(Moves[i].MoveWord)) {
        KeepOnly(keep);
        return;
      }
  }
};

// The moves and their order, without the lines: what a helper needs.
inline void CopyMoves(const TRootMoves& from, TRootMoves& to) {
  to.Count = from.Count;
  for (int i = 1; i <= from.Count; i++) {
    to.Moves[i].MoveWord = from.Moves[i].MoveWord;
    to.Moves[i].Order = from.Moves[i].Order;
    to.Moves[i].TbRank = from.Moves[i].TbRank;
  }
}

// Stable sort by Order, highest first: equal keys keep their order.
inline void SortRootMoves(TRootMoves& list) {
  for (int i = 2; i <= list.Count; i++) {
    const TRootMove m = list.Moves[i];
    int j = i - 1;
    for (; j >= 1 && list.Moves[j].Order < m.Order; j--) list.Moves[j + 1] = list.Moves[j];
    list.Moves[j + 1] = m;
  }
}

// Marks the move as the one to try first.
inline void MarkRootBest(TRootMoves& list, Move m) {
  const int i = list.Find(m);
  if (i != 0) list.Moves[i].Order = RootBestOrder;
}
