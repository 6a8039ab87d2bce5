// A score-to-outcome curve for the info lines: two logistic curves, one for
// the win and one for the loss, whose width grows with the material left
// (a pawn is worth less in the middle game than with few pieces).
#include "search/outcome.h"

#include <cmath>

#include "core/bitboards.h"
#include "store/scores.h"

namespace {

// 24 with every piece on the board, 0 with only kings and pawns.
int PhaseOf(const TBoard& board) {
  int phase = 0;
  for (int side = 0; side < 2; side++) {
    const int sign = side == White ? 1 : -1;
    phase += PopCount(board.PieceBB[sign * Knight]) + PopCount(board.PieceBB[sign * Bishop]) +
             2 * PopCount(board.PieceBB[sign * Rook]) + 4 * PopCount(board.PieceBB[sign * Queen]);
  }
  return phase > 24 ? 24 : phase;
}

int PerMille(double x) { return int(std::lround(1000.0 / (1.0 + std::exp(-x)))); }

}  // namespace

TWdl OutcomeOf(int score, const TBoard& board) {
  TWdl wdl;
  if (score > MateThreshold) return {1000, 0, 0};
  if (score < -MateThreshold) return {0, 0, 1000};
  const double phase = PhaseOf(board) / 24.0;
  // The score at which a win is as likely as not, and the curve's width.
  const double middle = 120.0 + 80.0 * phase;
  const double width = 45.0 + 35.0 * phase;
  wdl.Win = PerMille((score - middle) / width);
  wdl.Loss = PerMille((-score - middle) / width);
  if (wdl.Win + wdl.Loss > 1000) wdl.Loss = 1000 - wdl.Win;
  wdl.Draw = 1000 - wdl.Win - wdl.Loss;
  return wdl;
}
