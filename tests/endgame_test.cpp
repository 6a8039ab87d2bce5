// Endgame recognisers, the bishop-and-knight mate and king proximity.
#include <gtest/gtest.h>

#include <string>

#include "eval/endgame.h"
#include "eval/evaluation.h"

namespace {

class Endgame : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!MatTable) InitEvalTables();
  }
};

constexpr int Sq(char file, int rank) { return (rank - 1) * 8 + (file - 'a'); }

struct TEndgameCase {
  const char* fen;
  bool finished;
  i32 mid, end;  // accumulators after the call, starting from the material entry
};

// Runs the recogniser as the evaluation does: only for the classes that call it.
void ExpectEndgame(const TEndgameCase& c) {
  TBoard board;
  ASSERT_TRUE(SetPosition(c.fen, board)) << c.fen;
  const i32 m = EvaluateMaterial(board);
  const TMatHash& e = MatTable[m];
  ASSERT_TRUE(e.flag & (MatNoPawns | MatPawnEnding | MatBishopAndPawns)) << c.fen;
  i32 mid = e.scoreMid, end = e.scoreend;
  EXPECT_EQ(EvaluateEndgame(board, m, mid, end), c.finished) << c.fen;
  EXPECT_EQ(mid, c.mid) << c.fen;
  EXPECT_EQ(end, c.end) << c.fen;
}

TEST_F(Endgame, RookPawnDraws) {
  const TEndgameCase cases[] = {
      {"1k6/8/8/8/8/8/P7/K7 w - - 0 1", true, 0, 0},
      {"8/1k6/8/8/8/8/P7/K7 w - - 0 1", true, 0, 0},
      {"8/2k5/8/8/8/8/P7/K7 w - - 0 1", false, 80, 120},  // the king is one step too far
      {"1k6/8/8/8/P7/8/P7/K7 w - - 0 1", true, 0, 0},
      {"1k6/8/8/8/8/8/PP6/K7 w - - 0 1", false, 160, 240},  // not every pawn on the a-file
      {"6k1/8/8/8/8/8/7P/K7 w - - 0 1", true, 0, 0},
      {"5k2/8/8/8/8/8/7P/K7 w - - 0 1", false, 80, 120},
      {"k7/p7/8/8/8/8/8/2K5 w - - 0 1", false, -80, -120},
      {"k7/p7/8/8/8/8/8/1K6 w - - 0 1", true, 0, 0},
      {"k7/7p/8/8/8/8/7K/8 w - - 0 1", true, 0, 0},
      {"k7/7p/8/8/8/8/6K1/8 w - - 0 1", true, 0, 0},
      {"k7/7p/8/8/8/8/5K2/8 w - - 0 1", false, -80, -120},
      // Only the pawns of the side named count: a black pawn elsewhere does not matter.
      {"1k6/8/8/8/8/8/P5p1/K7 w - - 0 1", true, 0, 0},
  };
  for (const auto& c : cases) ExpectEndgame(c);
}

TEST_F(Endgame, WrongBishopDraws) {
  const TEndgameCase cases[] = {
      {"k7/8/8/8/8/8/P7/2B1K3 w - - 0 1", true, 0, 0},        // dark bishop cannot cover a8
      {"k7/8/8/8/8/8/P7/1B2K3 w - - 0 1", false, 380, 485},   // light bishop: not recognised
      {"1k6/8/8/8/8/8/P7/2B1K3 w - - 0 1", true, 0, 0},
      {"2k5/8/8/8/8/8/P7/2B1K3 w - - 0 1", false, 380, 485},
      {"7k/8/8/8/8/8/7P/4K2B w - - 0 1", true, 0, 0},         // light bishop cannot cover h8
      {"5k2/8/8/8/8/8/7P/4K2B w - - 0 1", false, 380, 485},
      {"4k1b1/p7/8/8/8/8/8/K7 w - - 0 1", true, 0, 0},        // black a-pawn, light bishop
      {"4k1b1/p7/8/8/8/8/8/2K5 w - - 0 1", false, -380, -485},
      {"4k2b/p7/8/8/8/8/8/K7 w - - 0 1", false, -380, -485},
      {"4kb2/7p/8/8/8/8/8/7K w - - 0 1", true, 0, 0},         // black h-pawn, dark bishop
      {"4kb2/7p/8/8/8/8/8/5K2 w - - 0 1", false, -380, -485},
  };
  for (const auto& c : cases) ExpectEndgame(c);
}

TEST_F(Endgame, BishopKnightMateFinishesTheEvaluation) {
  const TEndgameCase cases[] = {
      // Light bishop, defending king in the light corner h1, kings two apart.
      {"8/8/8/8/8/8/5K2/5BNk w - - 0 1", true, 565 + 100 + 50, 565 + 100 + 50},
      // Dark bishop: h1 is the wrong corner.
      {"8/8/8/8/8/8/5K2/4B1Nk w - - 0 1", true, 565 + 20 + 50, 565 + 20 + 50},
      // Black mates: dark bishop on b8, white king on a8.
      {"Kbn5/8/1k6/8/8/8/8/8 w - - 0 1", true, -565 - 20 - 50, -565 - 20 - 50},
  };
  for (const auto& c : cases) ExpectEndgame(c);
}

TEST_F(Endgame, PawnlessKingProximityGoesOn) {
  const TEndgameCase cases[] = {
      {"4k3/8/4K3/8/8/8/8/R6n w - - 0 1", false, 145 + 50, 145 + 50},   // towards the side ahead
      {"4k3/8/8/8/8/8/8/R3K2n w - - 0 1", false, 145, 145},             // kings 7 apart: 0
      {"r6N/8/4k3/8/4K3/8/8/8 w - - 0 1", false, -145 - 50, -145 - 50},
      // A balance of exactly 0 counts for black, in both colourings.
      {"r6r/8/8/3k4/8/3K4/8/R6R w - - 0 1", false, -50, -50},
      {"r6r/8/3k4/8/3K4/8/8/R6R b - - 0 1", false, -50, -50},
  };
  for (const auto& c : cases) ExpectEndgame(c);
}

// A position with the given men besides the kings: pieces on the back rank,
// pawns on the rank in front, so that no king stands in check.
std::string MaterialFen(const std::string& white, const std::string& black) {
  char ranks[8][9];
  for (auto& r : ranks) {
    for (int f = 0; f < 8; ++f) r[f] = '1';
    r[8] = 0;
  }
  ranks[0][4] = 'K';
  ranks[7][4] = 'k';
  auto place = [&ranks](const std::string& men, int backRank, int pawnRank, bool isWhite) {
    int piece = 0, pawn = 0;
    for (char c : men) {
      const char letter = char(isWhite ? c : c - 'A' + 'a');
      if (c == 'P') {
        ranks[pawnRank][pawn++] = letter;
      } else {
        if (piece == 4) ++piece;  // the king's square
        ranks[backRank][piece++] = letter;
      }
    }
  };
  place(white, 0, 1, true);
  place(black, 7, 6, false);
  std::string fen;
  for (int r = 7; r >= 0; --r) fen += std::string(ranks[r]) + (r ? "/" : "");
  return fen + " w - - 0 1";
}

// One case per row of the scale rules: the white men are the side scaled by
// Wmul; Bmul is the same rule seen from black.
TEST_F(Endgame, ScaleFactorRows) {
  const struct {
    const char *white, *black;
    i32 wmul, bmul;
  } cases[] = {
      // White without pawns.
      {"N", "P", 0, 10},
      {"NN", "", 0, 0},
      {"NN", "P", 3, 10},
      {"BN", "B", 1, 0},
      {"BB", "N", 8, 0},
      {"R", "N", 2, 0},
      {"BN", "R", 1, 1},
      {"RN", "R", 1, 1},
      {"RN", "BN", 2, 1},
      {"RB", "NN", 6, 1},
      {"RN", "RN", 2, 2},
      {"NNB", "R", 2, 1},
      {"BBN", "R", 7, 1},
      {"NNB", "BN", 2, 1},
      {"BBN", "NN", 4, 1},
      {"NNN", "RN", 2, 2},
      {"Q", "NN", 2, 1},
      {"Q", "BN", 8, 1},
      {"Q", "BB", 7, 1},
      {"Q", "RB", 1, 2},
      {"RR", "BN", 7, 1},
      {"RR", "RN", 2, 2},
      {"RR", "RR", 1, 1},
      {"RBN", "RN", 3, 2},
      {"RBN", "BNN", 2, 2},
      {"RBN", "Q", 2, 1},
      {"BBNN", "RN", 4, 2},
      {"BBNN", "BBN", 2, 2},
      {"BBNN", "Q", 8, 1},
      {"BBNN", "RR", 1, 1},
      {"BBNN", "QB", 1, 2},
      {"QN", "RBN", 2, 2},
      {"QN", "RR", 3, 1},
      {"QB", "RR", 7, 1},
      {"QN", "QN", 1, 1},
      {"RBBN", "Q", 9, 1},
      {"RBBN", "RR", 7, 1},
      {"RBBN", "RBN", 3, 2},
      {"RBBN", "BBNN", 1, 1},
      {"RBBN", "RRN", 1, 1},
      {"RRB", "Q", 8, 1},
      {"RRN", "Q", 7, 1},
      {"RRN", "RR", 3, 1},
      {"RRB", "RBN", 2, 2},
      {"RRN", "BBNN", 1, 1},
      {"QR", "RB", 9, 2},  // heavy material 14 against 8
      {"QR", "QN", 2, 1},  // 14 against 12
      {"QR", "QR", 1, 1},
      {"R", "", 10, 0},  // no row for a rook against nothing, nor a queen against a rook
      {"Q", "R", 10, 1},
      // White with one pawn.
      {"NP", "B", 3, 0},
      {"NNP", "B", 3, 0},
      {"NNP", "BP", 5, 10},
      {"RP", "N", 7, 0},
      {"RP", "R", 8, 1},
      {"RP", "BN", 10, 1},
      {"BNP", "R", 4, 1},
      {"RNP", "RN", 3, 2},
      {"RRP", "RR", 5, 1},
      {"RRP", "Q", 5, 1},
      {"QP", "RR", 7, 1},
      {"QP", "Q", 7, 1},
  };
  for (const auto& c : cases) {
    const std::string fen = MaterialFen(c.white, c.black);
    TBoard board;
    ASSERT_TRUE(SetPosition(fen, board)) << fen;
    const TMatHash& e = MatTable[EvaluateMaterial(board)];
    EXPECT_EQ(e.Wmul, c.wmul) << fen;
    EXPECT_EQ(e.Bmul, c.bmul) << fen;
  }
}

// Rook against knight with the kings 2 to 7 files apart: the bonus shrinks
// with the distance.
TEST_F(Endgame, KingProximityByDistance) {
  const i32 bonus[8] = {0, 0, 50, 40, 30, 20, 10, 0};
  for (int d = 2; d <= 7; ++d) {
    std::string fen = "R6n/8/8/8/8/8/8/K";
    fen += char('0' + d - 1);
    fen += 'k';
    if (d < 7) fen += char('0' + 7 - d);
    fen += " w - - 0 1";
    ExpectEndgame({fen.c_str(), false, 145 + bonus[d], 145 + bonus[d]});
  }
}

TEST(KingDistance, IsChebyshev) {
  EXPECT_EQ(KingDistance(Sq('a', 1), Sq('h', 8)), 7);
  EXPECT_EQ(KingDistance(Sq('e', 4), Sq('e', 4)), 0);
  EXPECT_EQ(KingDistance(Sq('b', 1), Sq('c', 3)), 2);
  EXPECT_EQ(KingDistance(Sq('h', 2), Sq('a', 3)), 7);
}

TEST(MatingTables, DriveTowardsTheBishopsCorner) {
  const i32 firstRank[8] = {20, 30, 40, 50, 60, 70, 80, 100};
  for (int f = 0; f < 8; ++f) EXPECT_EQ(MatingLightCorner[f], firstRank[f]) << f;
  for (int i = 1; i < 7; ++i) EXPECT_EQ(MatingLightCorner[i * 9], 20) << i;  // the a1-h8 diagonal
  EXPECT_EQ(MatingLightCorner[Sq('a', 8)], 100);
  EXPECT_EQ(MatingLightCorner[Sq('a', 1)], 20);
  EXPECT_EQ(MatingDarkCorner[Sq('a', 1)], 100);
  EXPECT_EQ(MatingDarkCorner[Sq('h', 8)], 100);
  EXPECT_EQ(MatingDarkCorner[Sq('h', 1)], 20);
  EXPECT_EQ(MatingDarkCorner[Sq('e', 4)], 20 + 10 * 0);
  EXPECT_EQ(MatingDarkCorner[Sq('h', 7)], 20 + 10 * 6);
}

}  // namespace
