// The weaker levels: the mapping from the options to a level's parameters,
// the draw among lines, and the options that set them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/options.h"
#include "search/strength.h"

// An expected Elo of 0 stands for full strength, the value StrengthOfElo turns into an unlimited
// level. Without the limit the skill decides: 1350 + 75 * 10 = 2100 for skill 10, while skill 20
// gives 0 rather than 2850.
TEST(StrengthLevel, OptionsGiveTheEloInForce) {
  struct Case {
    bool limit;
    int elo, skill, expected;
  } cases[] = {
      {false, 1350, 20, 0},     // the defaults: full strength
      {false, 2500, 20, 0},     // an Elo without the limit does nothing
      {false, 1350, 0, 1350},   // the lowest skill is the scale's bottom
      {false, 1350, 10, 2100},  // even steps of 75
      {false, 1350, 19, 2775},
      {true, 2000, 20, 2000},   // the limit overrides Skill Level...
      {true, 2000, 3, 2000},    // ...a lower one too
      {true, 1350, 20, 1350},
      {true, 100, 20, 1350},    // outside the scale: its ends
      {true, 9000, 20, 2850},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EloInForce(c.limit, c.elo, c.skill), c.expected) << c.limit << " " << c.elo << " " << c.skill;
  // The loop ends below SkillLevelMax, since EloInForce treats that top skill as full strength and
  // not as a step on the scale.
  for (int skill = 1; skill < SkillLevelMax; skill++) EXPECT_GT(EloOfSkillLevel(skill), EloOfSkillLevel(skill - 1));
}

TEST(StrengthLevel, TableRowsHoldExactlyAndTheEndsClamp) {
  // With fewer than two rows there would be no interval to interpolate in, and the loops over
  // neighbouring rows would check nothing.
  ASSERT_GE(StrengthRowCount, 2);
  EXPECT_EQ(StrengthRows[0].Elo, StrengthEloMin);
  EXPECT_EQ(StrengthRows[StrengthRowCount - 1].Elo, StrengthEloMax);
  for (int r = 0; r < StrengthRowCount; r++) {
    const TStrengthRow& row = StrengthRows[r];
    const TStrength s = StrengthOfElo(row.Elo);
    EXPECT_TRUE(s.Limited);
    EXPECT_EQ(s.Nodes, row.Nodes) << row.Elo;
    EXPECT_EQ(s.Temperature, row.Temperature) << row.Elo;
    EXPECT_EQ(s.Margin, row.Margin) << row.Elo;
    EXPECT_EQ(s.Lines, row.Lines) << row.Elo;
    if (r > 0) {
      EXPECT_GT(row.Nodes, StrengthRows[r - 1].Nodes) << "a stronger row searches more";
    }
  }
  // Elos beyond either end take the nearest row, but 0 is not clamped: it alone means no limit, so
  // 1 and 0 give opposite results.
  EXPECT_EQ(StrengthOfElo(1).Nodes, StrengthRows[0].Nodes);
  EXPECT_EQ(StrengthOfElo(99999).Nodes, StrengthRows[StrengthRowCount - 1].Nodes);
  EXPECT_FALSE(StrengthOfElo(0).Limited);
}

TEST(StrengthLevel, BetweenRowsNodesGrowGeometricallyTheRestLinearly) {
  for (int r = 0; r + 1 < StrengthRowCount; r++) {
    const TStrengthRow& a = StrengthRows[r];
    const TStrengthRow& b = StrengthRows[r + 1];
    const int mid = (a.Elo + b.Elo) / 2;
    // The fraction is taken from the rounded midpoint, so an odd gap between two rows does not
    // skew the expected values. The tolerance of 1.0 below leaves room for rounding to whole
    // numbers.
    const double t = double(mid - a.Elo) / double(b.Elo - a.Elo);
    const TStrength s = StrengthOfElo(mid);
    // Geometric growth multiplies by equal factors: halfway between 100 and 400 nodes lies 200,
    // where a linear rule would give 250.
    EXPECT_NEAR(double(s.Nodes), double(a.Nodes) * std::pow(double(b.Nodes) / double(a.Nodes), t), 1.0) << mid;
    EXPECT_NEAR(s.Temperature, a.Temperature + (b.Temperature - a.Temperature) * t, 1.0) << mid;
    EXPECT_NEAR(s.Margin, a.Margin + (b.Margin - a.Margin) * t, 1.0) << mid;
    // One Elo above a row already moves off it, toward the next.
    const TStrength above = StrengthOfElo(a.Elo + 1);
    EXPECT_GE(above.Nodes, a.Nodes);
    EXPECT_LE(above.Nodes, b.Nodes);
  }
}

TEST(StrengthChoice, WeightsHalveEveryTemperatureAndStopAtTheMargin) {
  TStrength s;
  s.Limited = true;
  s.Temperature = 40;
  s.Margin = 100;
  // Weights are fixed point with 65536 as one. Between halvings they fall linearly: 20 behind is
  // half a temperature, giving 49152, and 100 behind is midway between 16384 at 80 and 8192 at
  // 120, giving 12288. The margin itself still counts; one point more gives zero.
  struct Case {
    int behind;
    u32 weight;
  } cases[] = {{0, 65536}, {-5, 65536}, {20, 49152}, {40, 32768}, {80, 16384}, {100, 12288}, {101, 0}, {1000000, 0}};
  for (const Case& c : cases) EXPECT_EQ(LineWeight(c.behind, s), c.weight) << c.behind;
}

TEST(StrengthChoice, FixedSeedDrawsLinesByTheirWeights) {
  TStrength s = StrengthOfElo(1500);
  // Against the best score of 50 the lines are 0, 30, 60 and 101 behind, so a temperature of 30
  // halves the weight at each step and a margin of 100 shuts out the last.
  s.Temperature = 30;
  s.Margin = 100;
  // Weights 4 : 2 : 1 : 0 (the last is beyond the margin).
  const i32 scores[4] = {50, 20, -10, -51};
  TRandom random(12345);
  int seen[4] = {};
  const int draws = 70000;
  for (int i = 0; i < draws; i++) seen[ChooseLine(scores, 4, s, random)]++;
  // The expected counts are about 40000, 20000 and 10000. The tolerance of 0.01 is several
  // standard deviations at this many draws, and the fixed seed makes the outcome repeatable.
  EXPECT_NEAR(seen[0] / double(draws), 4.0 / 7, 0.01);
  EXPECT_NEAR(seen[1] / double(draws), 2.0 / 7, 0.01);
  EXPECT_NEAR(seen[2] / double(draws), 1.0 / 7, 0.01);
  EXPECT_EQ(seen[3], 0);
  // The same seed, the same draws.
  TRandom a(7), b(7);
  // Both generators advance in step, so this also requires ChooseLine to take its randomness from
  // the generator passed in and nowhere else.
  for (int i = 0; i < 100; i++) EXPECT_EQ(ChooseLine(scores, 4, s, a), ChooseLine(scores, 4, s, b));
}

TEST(StrengthChoice, FullStrengthAlwaysPlaysTheBestLine) {
  const TStrength full = StrengthOfElo(EloInForce(false, 1350, SkillLevelMax));
  ASSERT_FALSE(full.Limited);
  // Equal scores make the check sharp: a weighted draw would soon pick a line other than the
  // first.
  const i32 equal[3] = {0, 0, 0};
  TRandom random(1);
  for (int i = 0; i < 1000; i++) EXPECT_EQ(ChooseLine(equal, 3, full, random), 0);

  static TRootMoves moves;
  TMultiPv lines;
  moves.Count = lines.Count = 3;
  for (int j = 0; j < 3; j++) {
    // Root moves and the moves of a line count from 1, while lines.Index counts from 0, hence the
    // j + 1. The move words 100 to 102 tell which line was played.
    TRootMove& r = moves.Moves[j + 1];
    r.MoveWord = Move(100 + j);
    r.Score = 0;
    r.Line.Count = 1;
    r.Line.Moves[1] = r.MoveWord;
    lines.Index[j] = j + 1;
  }
  TPvLine best = moves.Moves[1].Line;
  for (int i = 0; i < 100; i++) PlayChosenLine(full, moves, lines, best, random);
  EXPECT_EQ(best.Moves[1], Move(100));
  // A level plays every one of three equal lines, in time.
  const TStrength weak = StrengthOfElo(1350);
  bool played[3] = {};
  for (int i = 0; i < 300; i++) {
    // PlayChosenLine writes its choice into best, so each round starts again from the first line.
    best = moves.Moves[1].Line;
    PlayChosenLine(weak, moves, lines, best, random);
    // The index stays within 0 to 2 only because best is always one of the three lines built
    // above.
    played[best.Moves[1] - 100] = true;
  }
  EXPECT_TRUE(played[0] && played[1] && played[2]);
}

TEST(StrengthLimits, ALevelAddsItsBudgetAndLinesToThePlan) {
  const TStrength s = StrengthOfElo(2000);
  struct Case {
    u64 nodes, expectedNodes;
    i32 multiPv, expectedMultiPv;
  } cases[] = {
      {0, s.Nodes, 1, s.Lines},            // no node limit of its own
      {s.Nodes * 2, s.Nodes, 1, s.Lines},  // the smaller limit holds
      {10, 10, 1, s.Lines},
      {0, s.Nodes, 8, 8},                  // more lines asked: kept
  };
  // A node limit of 0 means none, so the smaller of the two numbers cannot simply be taken: that
  // would leave the plan unlimited. For the line count the larger number wins.
  for (const Case& c : cases) {
    TSearchPlan plan;
    plan.NodeLimit = c.nodes;
    plan.MultiPv = c.multiPv;
    ApplyStrengthToPlan(s, plan);
    EXPECT_EQ(plan.NodeLimit, c.expectedNodes);
    EXPECT_EQ(plan.MultiPv, c.expectedMultiPv);
    TSearchPlan untouched;
    untouched.NodeLimit = c.nodes;
    untouched.MultiPv = c.multiPv;
    // A default TStrength is not limited and must leave the plan as it was.
    ApplyStrengthToPlan(TStrength(), untouched);
    EXPECT_EQ(untouched.NodeLimit, c.nodes);
    EXPECT_EQ(untouched.MultiPv, c.multiPv);
  }
}

TEST(StrengthOptions, SetOptionAppliesAndClamps) {
  struct Case {
    const char* line;
    bool limit;
    i32 elo, skill;
  } cases[] = {
      {"setoption name UCI_LimitStrength value true", true, 1350, 20},
      {"setoption name uci_elo value 2000", true, 2000, 20},
      {"setoption name UCI_Elo value 99999", true, 2850, 20},
      {"setoption name UCI_Elo value 5", true, 1350, 20},
      {"setoption name Skill Level value 7", true, 1350, 7},
      {"setoption name skill level value -3", true, 1350, 0},
      {"setoption name Skill Level value 21", true, 1350, 20},
      {"setoption name UCI_LimitStrength value False", false, 1350, 20},
      {"setoption name UCI_LimitStrength value perhaps", false, 1350, 20},
  };
  // The options persist from one row to the next, so each row expects what the earlier ones left
  // behind and the order matters: the Elo of 2000 appears only after the limit was switched on.
  for (const Case& c : cases) {
    SetOptionCommand(c.line);
    EXPECT_EQ(EngineOptions.LimitStrength, c.limit) << c.line;
    EXPECT_EQ(EngineOptions.Elo, c.elo) << c.line;
    EXPECT_EQ(EngineOptions.SkillLevel, c.skill) << c.line;
  }
  // EngineOptions is shared by the whole process; without this reset, later tests would inherit
  // the last values set here.
  EngineOptions = TEngineOptions();
}
