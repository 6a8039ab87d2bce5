// The whole evaluation: fixed scores, the opposite-bishop halving, the
// Danger range, colour symmetry over many positions and the caches.
#include <gtest/gtest.h>

#include "eval/endgame.h"
#include "eval/evaluation.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval_positions.h"
#include "core/tables.h"

namespace {

// Fewer random games where the build is slow (no optimisation or sanitizers).
#ifdef NDEBUG
constexpr int Games = 60;
#else
constexpr int Games = 20;
#endif

struct TScoreCase {
  const char* fen;
  i32 score, danger;
  const char* why;
};

TEST(Evaluate, KnownScores) {
  const TScoreCase cases[] = {
      // Every term cancels but the tempo; both king attacks are the shelter value 10.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 10, 10, "start, white to move"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 10, 10, "start, black to move"},
      // The a-pawn draw: the tempo (end 5) scaled by 14 for white, by 0 for black.
      {"1k6/8/8/8/8/8/P7/4K3 w - - 0 1", 7, 0, "a-pawn draw, white to move"},
      {"1k6/8/8/8/8/8/P7/4K3 b - - 0 1", 0, 0, "a-pawn draw, black to move"},
      // King and e2 pawn against king on e5, phase 0: end = 120 (pawn) - 20 (structure)
      // - 30 (king placement) + 5 (tempo) = 75, amplified by 14: 105. Black to move:
      // 65 x 14 / 10 = 91 for white.
      {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 105, 0, "pawn ending, white to move"},
      {"8/8/8/4k3/8/8/4P3/4K3 b - - 0 1", -91, 0, "pawn ending, black to move"},
      // The black king on d2 attacks the lone e3 pawn: end = 120 - 20 (structure) - 25
      // (kings) - 5 (loose pawn) - 5 (tempo) = 65, by 14: 91 for white.
      {"8/8/8/8/8/4P3/3k4/K7 b - - 0 1", -91, 0, "king attacks a loose pawn"},
      // With f2 guarding e3 the pawn is not loose: 240 + 5 (structure) - 25 - 5 = 215, by 14.
      {"8/8/8/8/8/4P3/3k1P2/K7 b - - 0 1", -301, 0, "king attacks a guarded pawn"},
  };
  for (const auto& c : cases) {
    TBoard board;
    ASSERT_TRUE(SetPosition(c.fen, board)) << c.fen;
    i32 danger = -1;
    EXPECT_EQ(Evaluate(board, danger), c.score) << c.why;
    EXPECT_EQ(danger, c.danger) << c.why;
  }
}

// With one bishop each on opposite colours the scaled score is halved; on the
// same colour it is not. The halving is seen by evaluating again with the
// bishop-ending class taken out of the material entry.
TEST(Evaluate, OppositeBishopsHalveTheScaledScore) {
  const struct {
    const char* fen;
    bool opposite;
  } cases[] = {
      // Two pawns up: both scales 10 for white.
      {"4k3/3b4/8/8/8/8/2PP1B2/4K3 w - - 0 1", true},
      {"4k3/3b4/8/8/8/8/2PP1B2/4K3 b - - 0 1", true},
      // One pawn up: scaled by 3 first, then halved.
      {"4k3/3b4/8/8/3P4/8/5B2/4K3 w - - 0 1", true},
      {"4k3/3b4/8/8/3P4/8/5B2/4K3 b - - 0 1", true},
      {"4k3/2b5/8/8/3P4/8/5B2/4K3 w - - 0 1", false},
      // Black ahead; with white to move the total is odd and negative, and the
      // halving truncates towards zero.
      {"6k1/5pp1/4p3/3b4/8/8/2PB4/4K3 b - - 0 1", true},
      {"6k1/5pp1/4p3/3b4/8/8/2PB4/4K3 w - - 0 1", true},
  };
  for (const auto& c : cases) {
    TBoard board;
    ASSERT_TRUE(SetPosition(c.fen, board)) << c.fen;
    i32 danger;
    const i32 halved = Evaluate(board, danger);
    TMatHash& entry = MatTable[EvaluateMaterial(board)];
    ASSERT_TRUE(entry.flag & MatBishopEnding) << c.fen;
    entry.flag &= ~MatBishopEnding;
    const i32 whole = Evaluate(board, danger);
    entry.flag |= MatBishopEnding;
    EXPECT_NE(whole, 0) << c.fen;
    EXPECT_EQ(halved, c.opposite ? whole / 2 : whole) << c.fen;
  }
}

TEST(Evaluate, DangerStaysInRange) {
  TBoard board;
  // Six queens around a bare king: the attack is far beyond the cap.
  ASSERT_TRUE(SetPosition("k7/8/QQQ5/QQQ5/8/8/8/7K b - - 0 1", board));
  i32 danger;
  Evaluate(board, danger);
  EXPECT_EQ(danger, 255);
  i32 lowest = 255, highest = 0;
  for (const std::string& fen : RandomGamePositions(Games / 4, 120, 7)) {
    ASSERT_TRUE(SetPosition(fen, board));
    Evaluate(board, danger);
    lowest = std::min(lowest, danger);
    highest = std::max(highest, danger);
  }
  EXPECT_GE(lowest, 0);
  EXPECT_LE(highest, 255);
  EXPECT_GT(highest, 10);  // the sample holds real attacks
}

// The three places where the evaluation deliberately differs between the
// colours. A position where one of them may apply is not compared.

// Passers of one side near each other on different ranks: white scores such
// a pair as connected, black only a pair side by side.
bool ConnectedPassersApart(const TBoard& b) {
  const Bitboard passers = PawnTable[EvaluatePawns(b)].PasserBB;
  for (int piece : {int(Pawn), -int(Pawn)}) {
    const Bitboard own = passers & b.PieceBB[piece];
    for (Bitboard set = own; set; set &= set - 1) {
      const int s = LowestBit(set);
      if (own & PawnNeighbourhood[s] & ~RankBB[RankOf[s] - 1]) return true;
    }
  }
  return false;
}

// An advanced passer with an enemy rook or queen behind it, when the piece
// the path test takes (the highest black one against a white pawn, the
// lowest white one against a black pawn) and the piece its mirror image
// takes (the same rank, the other end) disagree about seeing the pawn.
bool HeavyPieceTie(const TBoard& b) {
  const Bitboard passers = PawnTable[EvaluatePawns(b)].PasserBB;
  for (int side : {int(White), int(Black)}) {
    const int sign = side == White ? 1 : -1;
    const Bitboard heavy = b.PieceBB[-sign * Rook] | b.PieceBB[-sign * Queen];
    for (Bitboard set = passers & b.PieceBB[sign * Pawn]; set; set &= set - 1) {
      const int s = LowestBit(set);
      const int r = side == White ? RankOf[s] : 9 - RankOf[s];
      const Bitboard behind = side == White ? RaySouth[s] : RayNorth[s];
      if (r < 4 || !(heavy & behind)) continue;
      const int taken = side == White ? HighestBit(heavy) : LowestBit(heavy);
      const Bitboard sameRank = heavy & RankBB[RankOf[taken] - 1];
      const int mirrored = side == White ? LowestBit(sameRank) : HighestBit(sameRank);
      const bool sees = !(Between[taken][s] & b.Occupied[2]);
      const bool mirrorSees = !(Between[mirrored][s] & b.Occupied[2]);
      if (sees != mirrorSees) return true;
    }
  }
  return false;
}

// Without pawns, at a material balance of exactly 0 the king proximity counts for black.
bool PawnlessBalance(const TBoard& b) {
  const TMatHash& mat = MatTable[EvaluateMaterial(b)];
  const int d = KingDistance(b.KingSq[White], b.KingSq[Black]);
  return (mat.flag & MatNoPawns) && !(mat.flag & MatBishopKnightMate) && mat.scoreMid == 0 && KingProximity[d] != 0;
}

TEST(Evaluate, ColourMirrorScoresTheSame) {
  int compared = 0, excused = 0;
  TBoard board, mirror;
  for (const std::string& fen : RandomGamePositions(Games, 160, 2024)) {
    ASSERT_TRUE(SetPosition(fen, board)) << fen;
    const std::string flipped = FenOf(board, true);
    ASSERT_TRUE(SetPosition(flipped, mirror)) << flipped;
    i32 danger, mirrorDanger;
    const i32 score = Evaluate(board, danger);
    const i32 mirrorScore = Evaluate(mirror, mirrorDanger);
    EXPECT_EQ(danger, mirrorDanger) << fen;
    if (ConnectedPassersApart(board) || HeavyPieceTie(board) || PawnlessBalance(board)) {
      ++excused;
      continue;
    }
    ++compared;
    EXPECT_EQ(score, mirrorScore) << fen << "  /  " << flipped;
  }
  EXPECT_GT(compared, 20 * Games);
  // Positions with near passers and bare pawnless endings are common in
  // random games, but most positions must still be compared.
  EXPECT_LT(excused * 3, compared);
}

// The same score and Danger with cold caches, warm ones, and after each
// cached part is evicted; the position itself is left alone.
TEST(Evaluate, CachesChangeNothing) {
  TBoard board;
  for (const std::string& fen : RandomGamePositions(Games / 4, 120, 99)) {
    ASSERT_TRUE(SetPosition(fen, board)) << fen;
    TMatHash& mat = MatTable[board.MatKey & MatSlotMask];
    TPawnHash& pawns = PawnTable[board.PawnKey & PawnSlotMask];
    auto evictMaterial = [&] { mat.MatKey = ~board.MatKey; };
    auto evictPawns = [&] { pawns.PawnKey = ~board.PawnKey; };

    evictMaterial();
    evictPawns();
    i32 coldDanger;
    const i32 cold = Evaluate(board, coldDanger);
    const u64 key = board.Key;

    const auto expectSame = [&](const char* state) {
      i32 danger;
      EXPECT_EQ(Evaluate(board, danger), cold) << state << " " << fen;
      EXPECT_EQ(danger, coldDanger) << state << " " << fen;
    };
    expectSame("warm");
    evictMaterial();
    expectSame("material evicted");
    evictPawns();
    expectSame("pawns evicted");
    pawns.wking = pawns.bking = 255;
    expectSame("shelters evicted");
    EXPECT_EQ(board.Key, key);
    EXPECT_EQ(FenOf(board), fen);
  }
}

}  // namespace
