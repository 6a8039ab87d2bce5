#include "search/strength.h"

#include <cmath>

// The levels' parameters, fitted by matches at 10+0.1 (the README gives
// them). The weak levels draw among 4 lines; from 2000 up the search keeps
// its one line, whose depth the budget alone sets: spread over several
// lines it cost far more strength than the draw was worth. The top rows'
// budgets are beyond what a move at 10+0.1 reaches, so the clock decides.
const TStrengthRow StrengthRows[] = {
    {1350, 5000, 4, 60, 200},          {1500, 10000, 4, 40, 150},      {2000, 50000, 1, 0, 0},
    {2500, 50000000, 1, 0, 0},         {2850, 1000000000, 1, 0, 0},
};
const int StrengthRowCount = int(sizeof(StrengthRows) / sizeof(StrengthRows[0]));

namespace {

// The Elo each Skill Level below 20 stands for: even steps over the scale.
constexpr i32 SkillElo[SkillLevelMax] = {1350, 1425, 1500, 1575, 1650, 1725, 1800, 1875, 1950, 2025,
                                         2100, 2175, 2250, 2325, 2400, 2475, 2550, 2625, 2700, 2775};

i32 Lerp(i32 a, i32 b, int num, int den) { return a + i32(i64(b - a) * num / den); }

}  // namespace

int EloOfSkillLevel(int skill) {
  if (skill >= SkillLevelMax) return 0;
  return SkillElo[skill < 0 ? 0 : skill];
}

int EloInForce(bool limitStrength, int elo, int skill) {
  if (limitStrength) return elo < StrengthEloMin ? StrengthEloMin : (elo > StrengthEloMax ? StrengthEloMax : elo);
  return EloOfSkillLevel(skill);
}

TStrength StrengthOfElo(int elo) {
  TStrength s;
  if (elo <= 0) return s;
  if (elo < StrengthEloMin) elo = StrengthEloMin;
  if (elo > StrengthEloMax) elo = StrengthEloMax;
  int r = 0;
  while (r + 2 < StrengthRowCount && elo > StrengthRows[r + 1].Elo) r++;
  const TStrengthRow& a = StrengthRows[r];
  const TStrengthRow& b = StrengthRows[r + 1];
  const int num = elo - a.Elo, den = b.Elo - a.Elo;
  s.Limited = true;
  s.Elo = elo;
  s.Lines = num == den ? b.Lines : a.Lines;
  const double t = double(num) / double(den);
  s.Nodes = u64(std::llround(double(a.Nodes) * std::pow(double(b.Nodes) / double(a.Nodes), t)));
  s.Temperature = Lerp(a.Temperature, b.Temperature, num, den);
  s.Margin = Lerp(a.Margin, b.Margin, num, den);
  return s;
}

u64 TRandom::Next() {
  // splitmix64
  u64 z = (State += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

u64 TRandom::Below(u64 bound) { return Next() % bound; }

u32 LineWeight(i64 behind, const TStrength& s) {
  if (behind < 0) behind = 0;
  if (behind > s.Margin) return 0;
  if (s.Temperature <= 0) return behind == 0 ? 65536 : 0;
  // 2^(-behind / T) in integers: whole halvings by shifting, the rest of a
  // step along the chord from 1 to 1/2 (exact at each halving, and the same
  // on every build, where floating point would round differently on x87).
  const i64 halvings = behind / s.Temperature;
  if (halvings >= 16) return 0;
  const i64 rest = behind % s.Temperature;
  const i64 whole = i64(65536) >> halvings;
  return u32(whole * (2 * s.Temperature - rest) / (2 * s.Temperature));
}

int ChooseLine(const i32* scores, int count, const TStrength& s, TRandom& random) {
  if (!s.Limited || count <= 1) return 0;
  u32 weights[MaxMultiPv];
  u64 total = 0;
  for (int i = 0; i < count && i < MaxMultiPv; i++) {
    weights[i] = LineWeight(i64(scores[0]) - i64(scores[i]), s);
    total += weights[i];
  }
  if (total == 0) return 0;
  u64 draw = random.Below(total);
  for (int i = 0; i < count && i < MaxMultiPv; i++) {
    if (draw < weights[i]) return i;
    draw -= weights[i];
  }
  return 0;
}

void ApplyStrengthToPlan(const TStrength& s, TSearchPlan& plan) {
  if (!s.Limited) return;
  if (plan.NodeLimit == 0 || plan.NodeLimit > s.Nodes) plan.NodeLimit = s.Nodes;
  if (plan.MultiPv < s.Lines) plan.MultiPv = s.Lines;
}

void PlayChosenLine(const TStrength& s, const TRootMoves& moves, const TMultiPv& lines, TPvLine& best,
                    TRandom& random) {
  if (!s.Limited || lines.Count <= 1) return;
  i32 scores[MaxMultiPv];
  for (int k = 0; k < lines.Count; k++) scores[k] = moves.Moves[lines.Index[k]].Score;
  const int chosen = ChooseLine(scores, lines.Count, s, random);
  const TPvLine& line = moves.Moves[lines.Index[chosen]].Line;
  if (chosen > 0 && line.Count > 0) best = line;
}
