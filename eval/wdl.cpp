// The win/draw/loss model: for a score s in pawns,
//   win = 1 / (1 + exp((a - s) / b)),  loss = 1 / (1 + exp((a + s) / b)),
// the draw taking the rest, with a (the score of an even chance to win) and
// b (how quickly the chance grows) cubic in the material.
#include "eval/wdl.h"

#include <algorithm>
#include <cmath>

namespace {

// Fitted by tools/wdl_fit.py on x = (material - 48) / 30, the material held
// to the 17..78 the games cover (78 is the full set).
constexpr double A[4] = {0.773674, 0.177203, 0.441377, -0.606827};
constexpr double B[4] = {0.684688, 0.387449, 0.061493, -0.131153};
constexpr i32 MaterialLow = 17, MaterialHigh = 78;
// The spread never falls to 0, which would turn the chances into steps.
constexpr double MinSpread = 0.05;

double Cubic(const double (&c)[4], double x) { return ((c[3] * x + c[2]) * x + c[1]) * x + c[0]; }

// 1 / (1 + e^t), with t held where e^t stays finite.
double Falling(double t) { return 1.0 / (1.0 + std::exp(std::clamp(t, -60.0, 60.0))); }

}  // namespace

i32 WdlMaterial(const TBoard& board) {
  i32 units = 0;
  for (int side = 0; side < 2; side++) {
    const int sign = side == White ? 1 : -1;
    units += PopCount(board.PieceBB[sign * Pawn]) + 3 * PopCount(board.PieceBB[sign * Knight]) +
             3 * PopCount(board.PieceBB[sign * Bishop]) + 5 * PopCount(board.PieceBB[sign * Rook]) +
             9 * PopCount(board.PieceBB[sign * Queen]);
  }
  return units;
}

TWdl ScoreToWdl(i32 score, i32 material) {
  const double x = double(std::clamp(material, MaterialLow, MaterialHigh) - 48) / 30.0;
  const double a = Cubic(A, x);
  const double b = std::max(MinSpread, Cubic(B, x));
  const double s = score / 100.0;
  const i32 win = i32(std::lround(1000.0 * Falling((a - s) / b)));
  i32 loss = i32(std::lround(1000.0 * Falling((a + s) / b)));
  // Where a falls below 0 the two curves overlap; the win keeps its share.
  loss = std::min(loss, 1000 - win);
  return {win, 1000 - win - loss, loss};
}
