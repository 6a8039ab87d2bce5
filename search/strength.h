// Playing weaker on purpose: the rules that turn a level into a node budget
// per move and a choice among the best few lines, as pure functions over
// plain values so that the mapping and the choice can be checked alone.
#pragma once

#include "core/types.h"
#include "tree/plan.h"
#include "tree/worker.h"

constexpr int StrengthEloMin = 1350;
constexpr int StrengthEloMax = 2850;
constexpr int SkillLevelMax = 20;  // full strength

// What one level asks of a search. Limited is false at full strength,
// where nothing else applies.
struct TStrength {
  bool Limited = false;
  i32 Elo = 0;
  u64 Nodes = 0;        // the most nodes one move may take
  i32 Lines = 1;        // the lines searched to choose among
  i32 Temperature = 0;  // centipawns behind the best line that halve a line's chance
  i32 Margin = 0;       // centipawns behind the best line beyond which a line is never played
};

// One measured row of the Elo scale: the node budget, lines, Temperature
// and Margin that played at that Elo. Rows rise in Elo; the first is the
// scale's lowest, the last its highest.
struct TStrengthRow {
  i32 Elo;
  u64 Nodes;
  i32 Lines;
  i32 Temperature;
  i32 Margin;
};
extern const TStrengthRow StrengthRows[];
extern const int StrengthRowCount;

// The level a Skill Level below 20 stands for on the Elo scale.
int EloOfSkillLevel(int skill);
// The level in force: UCI_LimitStrength with its Elo, else a Skill Level
// below 20 through its Elo, else full strength (0).
int EloInForce(bool limitStrength, int elo, int skill);
// The parameters of an Elo (clamped to the scale); 0 gives full strength.
// Between the rows of the table the node budget is interpolated
// geometrically, Temperature and Margin linearly, and the lines are those
// of the row below.
TStrength StrengthOfElo(int elo);

// A small fast generator: the same seed gives the same choices.
struct TRandom {
  u64 State;
  explicit TRandom(u64 seed) : State(seed) {}
  u64 Next();
  // Uniform in 0..bound-1 (bound above 0).
  u64 Below(u64 bound);
};

// The chance a line scoring behind the best by `behind` centipawns gets,
// out of 65536 for the best line: halved for every Temperature behind, 0
// beyond the margin.
u32 LineWeight(i64 behind, const TStrength& s);
// The index of the line to play among count lines scored best first: the
// best one at full strength, else one drawn by LineWeight.
int ChooseLine(const i32* scores, int count, const TStrength& s, TRandom& random);

// The plan of a level's search: its node budget beside the command's own
// limits and the clock (the smaller node limit holds), and its lines.
void ApplyStrengthToPlan(const TStrength& s, TSearchPlan& plan);
// After a search of a level: the line drawn from the last finished
// iteration's lines (an index over the root moves, best first) becomes the
// best line (nothing changes when there was no choice).
void PlayChosenLine(const TStrength& s, const TRootMoves& moves, const TMultiPv& lines, TPvLine& best,
                    TRandom& random);
