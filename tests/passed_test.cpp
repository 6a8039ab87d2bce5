// Passed pawns against pieces and kings: the king race, the path ahead, and
// the rook and queen endings.
#include <gtest/gtest.h>

#include "eval/material.h"
#include "eval/passed.h"
#include "eval/pawn.h"
#include "eval_positions.h"

namespace {

constexpr int Sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }
constexpr Bitboard Bit(const char* name) { return Bitboard(1) << Sq(name); }

TEST(PassedPawns, Distance) {
  const struct {
    const char *king, *target;
    i32 white, black;
  } cases[] = {
      {"e8", "e7", 3, 6},    // beyond the target for white: half the rank distance
      {"e6", "e7", 6, 3},
      {"c8", "e7", 12, 12},  // the file distance wins
      {"a1", "h8", 42, 42},
      {"e7", "e7", 0, 0},
      {"h1", "a3", 42, 42},
      {"d1", "d5", 24, 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PasserDistanceWhite(Sq(c.king), Sq(c.target)), c.white) << c.king << c.target;
    EXPECT_EQ(PasserDistanceBlack(Sq(c.king), Sq(c.target)), c.black) << c.king << c.target;
  }
}

struct TPasserCase {
  const char* fen;
  Bitboard byWhite, byBlack;  // squares each side attacks, as given to the term
  i32 mid, end;
  const char* why;
};

void Score(const std::string& fen, Bitboard byWhite, Bitboard byBlack, i32& mid, i32& end) {
  TBoard board;
  ASSERT_TRUE(SetPosition(fen, board)) << fen;
  const i32 m = EvaluateMaterial(board);
  const Bitboard passers = PawnTable[EvaluatePawns(board)].PasserBB;
  mid = end = 0;
  EvaluatePassedPawns(board, mid, end, passers, byWhite, byBlack, m);
}

// Each case is also scored colour-mirrored, with the attack sets mirrored
// and exchanged, and must give the negated amounts.
TEST(PassedPawns, Cases) {
  const TPasserCase cases[] = {
      // Third rank and below: nothing here.
      {"7k/8/8/8/8/4P3/8/K7 w - - 0 1", 0, 0, 0, 0, "pawn on the third rank"},
      // a7: race 42 x 10 - 42 x 5, then free stop, nothing ahead, safe path 10+10+50+40.
      {"8/P7/7k/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 320, "seventh rank"},
      // d6 with a black rook behind on d1: the whole path is unsafe and must be covered.
      {"7k/8/3P4/8/8/8/8/3r2K1 w - - 0 1", Bit("d7"), 0, 0, 76, "rook behind, path half covered"},
      {"7k/8/3P4/8/8/8/8/3r2K1 w - - 0 1", Bit("d7") | Bit("d8"), 0, 0, 96, "rook behind, path covered"},
      // A knight between the rook and the pawn blocks the rook's view of the path.
      {"7k/8/3P4/8/8/3N4/8/3r2K1 w - - 0 1", 0, 0, 0, 96, "rook behind, view blocked"},
      // Rook ending: own rook in front -50, enemy rook on the b-file cuts the king off -30,
      // race 36 x 10 - 36 x 5, no enemy ahead +50, safe +40.
      {"R7/P5k1/8/8/8/8/6K1/1r6 w - - 0 1", 0, 0, 0, 190, "rook ending"},
      {"7R/1k5P/8/8/8/8/1K6/6r1 w - - 0 1", 0, 0, 0, 190, "rook ending, h-file"},
      // The fourth rank is the first that scores: race 18 x 2 - 24 x 1, free stop +2.
      {"7k/8/8/8/4P3/8/8/K7 w - - 0 1", 0, 0, 0, 14, "pawn on the fourth rank"},
      // Queen ending: +40 in both phases, own queen ahead -10, race 300 - 180, +50, +40.
      {"1Q6/1P4k1/8/7q/8/8/6K1/8 w - - 0 1", 0, 0, 40, 240, "queen ending"},
      // One rank further back: rook ahead -25, cut off -20, race 36 x 6 - 36 x 3, +5 +30 +20.
      {"R7/8/P5k1/8/8/8/6K1/1r6 w - - 0 1", 0, 0, 0, 118, "rook ending, sixth rank"},
      // Queen ending +20 in both phases (no penalty for the queen ahead below the seventh),
      // race 30 x 6 - 30 x 3, +5 +30 +20.
      {"1Q6/8/1P4k1/7q/8/8/6K1/8 w - - 0 1", 0, 0, 20, 165, "queen ending, sixth rank"},
      // The king escorts from above the pawn's rank in full, from beside it half.
      {"8/8/3K4/4P3/8/8/8/7k w - - 0 1", 0, 0, 0, 143, "escort ahead"},
      {"8/8/8/3KP3/8/8/8/7k w - - 0 1", 0, 0, 0, 137, "escort beside"},
      // An attacked path square that white covers is still safe.
      {"8/8/3K4/4P3/8/8/8/7k w - - 0 1", Bit("e7"), Bit("e7"), 0, 143, "contested square covered"},
      {"8/8/3K4/4P3/8/8/8/7k w - - 0 1", 0, Bit("e7"), 0, 133, "path square attacked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    i32 mid, end;
    Score(c.fen, c.byWhite, c.byBlack, mid, end);
    EXPECT_EQ(mid, c.mid) << c.fen;
    EXPECT_EQ(end, c.end) << c.fen;

    TBoard board;
    SetPosition(c.fen, board);
    const std::string mirrored = FenOf(board, true);
    Score(mirrored, __builtin_bswap64(c.byBlack), __builtin_bswap64(c.byWhite), mid, end);
    EXPECT_EQ(mid, -c.mid) << mirrored;
    EXPECT_EQ(end, -c.end) << mirrored;
  }
}

// The rook or queen that decides about the path is the highest of all black
// ones against a white pawn and the lowest of all white ones against a black
// pawn, even when another one stands behind the pawn. Mirroring such a
// position therefore changes the result.
TEST(PassedPawns, DecidingHeavyPieceIsNotMirrored) {
  i32 mid, end, mirroredMid, mirroredEnd;
  // White c5, black rooks c2 and h2 (same rank), c3 blocked by a white knight. h2 is
  // the highest square: not on a line with c5, so the whole path is unsafe.
  Score("7k/8/8/2P5/8/2N5/2r4r/K7 w - - 0 1", 0, 0, mid, end);
  // Race 120 - 60, free stop +3, no enemy ahead +10.
  EXPECT_EQ(mid, 0);
  EXPECT_EQ(end, 73);
  // Mirrored: the lowest white rook is c7, whose view is blocked, so the path is safe (+10).
  Score("k7/2R4R/2n5/8/2p5/8/8/7K b - - 0 1", 0, 0, mirroredMid, mirroredEnd);
  EXPECT_EQ(mirroredMid, 0);
  EXPECT_EQ(mirroredEnd, -83);
}

}  // namespace
