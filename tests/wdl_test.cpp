// The win/draw/loss model: its chances are per mille that add up, the win
// chance follows the score, mates are certain and the two sides mirror.
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/wdl.h"

namespace {

// Materials below, inside and above the range the model was fitted on.
constexpr i32 Materials[] = {0, 10, 17, 30, 48, 60, 78, 100, 400};

TEST(WdlModel, ChancesAddUpAndFollowTheScore) {
  for (const i32 material : Materials) {
    TWdl previous = ScoreToWdl(-40000, material);
    for (i32 score = -40000; score <= 40000; score += 7) {
      const TWdl w = ScoreToWdl(score, material);
      ASSERT_EQ(w.Win + w.Draw + w.Loss, 1000) << score << " " << material;
      ASSERT_GE(w.Win, 0);
      ASSERT_GE(w.Draw, 0);
      ASSERT_GE(w.Loss, 0);
      ASSERT_GE(w.Win, previous.Win) << score << " " << material;
      ASSERT_LE(w.Loss, previous.Loss) << score << " " << material;
      previous = w;
    }
    // The other side's view of a score is the same chances mirrored.
    for (const i32 score : {0, 1, 35, 100, 250, 700, 3000}) {
      const TWdl us = ScoreToWdl(score, material), them = ScoreToWdl(-score, material);
      EXPECT_EQ(us.Win, them.Loss) << score << " " << material;
      EXPECT_EQ(us.Draw, them.Draw) << score << " " << material;
    }
  }
  // A clear advantage is mostly a win, an even score mostly a draw.
  EXPECT_GT(ScoreToWdl(600, 40).Win, 900);
  EXPECT_GT(ScoreToWdl(0, 40).Draw, 500);
}

TEST(WdlModel, MateScoresAreCertain) {
  // The search's mate scores lie between 31872 and 32000.
  for (const i32 material : Materials) {
    for (const i32 mate : {31872, 31990, 31999}) {
      const TWdl win = ScoreToWdl(mate, material), loss = ScoreToWdl(-mate, material);
      EXPECT_EQ(win.Win, 1000) << mate << " " << material;
      EXPECT_EQ(loss.Loss, 1000) << mate << " " << material;
    }
  }
}

TEST(WdlModel, MaterialCountsBothSidesInPawnUnits) {
  static TBoard b;
  const struct {
    const char* fen;
    i32 material;
  } cases[] = {
      {StartFen, 78},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/p7/8/8/8/8/8/QRBNK3 w - - 0 1", 1 + 9 + 5 + 3 + 3},
      {"qqqqkqqq/qqq5/8/8/8/8/QQQ5/QQQQKQQQ w - - 0 1", 180},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetPosition(c.fen, b)) << c.fen;
    EXPECT_EQ(WdlMaterial(b), c.material) << c.fen;
  }
}

}  // namespace
