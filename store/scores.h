// Score conventions shared by the table, the tablebase glue and the search:
// mates counted from the root, the band of tablebase results below them.
#pragma once

constexpr int MateScore = 32000;
constexpr int MateThreshold = 31872;
constexpr int MaxPly = 63;

// Tablebase wins and losses have a band of their own, below every mate
// score (which the info line prints as mates) and far above any evaluation,
// so that neither is taken for the other. A win the tables promise at ply p
// scores TbWinScore - p, counted from the root as a mate is, so that the
// transposition table moves it with the ply the same way.
constexpr int TbWinScore = 31800;
constexpr int TbWinThreshold = TbWinScore - 128;  // every table win scores at least this
static_assert(TbWinScore + MaxPly + 1 < MateThreshold, "a table win stored in the table stays below the mates");
constexpr int TbWinIn(int ply) { return TbWinScore - ply; }
constexpr int TbLossIn(int ply) { return ply - TbWinScore; }
constexpr bool IsTbScore(int s) {
  return (s >= TbWinThreshold && s < MateThreshold) || (s <= -TbWinThreshold && s > -MateThreshold);
}
