// King shelter and storm, their cache in the pawn entry, and the attack value.
#include <gtest/gtest.h>

#include "eval/pawn.h"
#include "eval/safety.h"
#include "eval_positions.h"

namespace {

struct TShelterCase {
  const char* fen;
  i32 white;  // KingShelterWhite of the white king
  const char* why;
};

i32 WhiteShelter(TBoard& board, const std::string& fen, i32 castling = -1) {
  EXPECT_TRUE(SetPosition(fen, board)) << fen;
  if (castling >= 0) board.Castling = castling;
  return KingShelterWhite(board, board.KingSq[White], EvaluatePawns(board));
}

// Mirrored, the black king gets the same value.
i32 MirroredBlackShelter(TBoard& board, const std::string& fen) {
  TBoard original;
  SetPosition(fen, original);
  EXPECT_TRUE(SetPosition(FenOf(original, true), board));
  return KingShelterBlack(board, board.KingSq[Black], EvaluatePawns(board));
}

TEST(KingShelter, Values) {
  const TShelterCase cases[] = {
      // Three unmoved pawns give 0, which counts 10; no storm; castling gives 20.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 10, "initial position"},
      // a1 is rated as b1: b2 0, c-file empty 35, a2 0; no black pawns 10 + 10 + 5.
      {"4k3/8/8/8/8/8/PP6/K7 w - - 0 1", 60, "king in the corner"},
      // e-file empty 55, d2 and f2 0; e3 storms the king file with 50, d and f unstormed 10 + 5.
      {"4k3/8/8/8/8/4p3/3P1P2/4K3 w - - 0 1", 120, "stormed open file"},
      // With e2 in front the wall is whole (10) and the rammed e3 counts half: 25.
      {"4k3/8/8/8/8/4p3/3PPP2/4K3 w - - 0 1", 50, "rammed stormer"},
      // Pawns on the third and fourth rank and a stormer on the fifth of the centre file.
      {"4k3/8/8/3p4/5P2/4P3/8/4K3 w - - 0 1", 15 + 35 + 15 + 10 + 10 + 5, "advanced cover"},
      // e1 with only f2-h2: 90 + storm 25 = 115, but castling short gives 35 + 10.
      {"4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1", 45, "castling alternative"},
      {"4k3/8/8/8/8/8/5PPP/4K2R w - - 0 1", 115, "no castling alternative"},
      // e1 with bare d, e and f files (145); castling long to b1 behind a2-c2 gives 10 + 25 + 10.
      {"4k3/8/8/8/8/8/PPP5/R3K3 w Q - 0 1", 45, "long castling alternative"},
      // g1: g-file bare 55, f5 on the centre file 25, h-file bare 30; stormers g2
      // (rank 7 seen from black: 35) and h3 (edge, rank 6: 35), f unstormed 10.
      {"4k3/8/8/5P2/8/7p/6p1/6K1 w - - 0 1", 190, "storm on the king and edge files"},
      // c1 with c4, d6 and b5 as cover (40 + 30 + 20); stormers c5 (rammed by c4, 10 / 2),
      // d5 (10) and b4 (15).
      {"4k3/8/3P4/1Ppp4/1pP5/8/8/2K5 w - - 0 1", 120, "advanced cover, rammed and passed stormers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TBoard board;
    EXPECT_EQ(WhiteShelter(board, c.fen), c.white) << c.fen;
    EXPECT_EQ(MirroredBlackShelter(board, c.fen), c.white) << c.fen;
  }
}

TEST(KingShelter, FilesRated) {
  TBoard board;
  // a1 with a edge and c centre, computed as for b1.
  ASSERT_TRUE(SetPosition("4k3/8/8/8/8/1p6/PP6/K7 w - - 0 1", board));
  const i32 p = EvaluatePawns(board);
  EXPECT_EQ(KingShelterWhite(board, board.KingSq[White], p), ShelterWhite(board, 2, 1, 3));
  EXPECT_EQ(PawnTable[p].wking, 2);
  // A king on d1 keeps its own files, whatever rights the record holds.
  ASSERT_TRUE(SetPosition("4k3/8/8/8/8/8/5PPP/3K4 w - - 0 1", board));
  board.Castling = 3;
  EXPECT_EQ(KingShelterWhite(board, board.KingSq[White], EvaluatePawns(board)), ShelterWhite(board, 4, 3, 5));
}

// The cached value is used while the file and the rights stay; a lost right
// or another file recomputes it.
TEST(KingShelter, Cache) {
  TBoard board;
  ASSERT_TRUE(SetPosition("r3k2r/ppp2ppp/8/8/8/8/5PPP/R3K2R w KQkq - 0 1", board));
  const i32 p = EvaluatePawns(board);
  TPawnHash& e = PawnTable[p];
  const i32 fresh = KingShelterWhite(board, board.KingSq[White], p);
  EXPECT_EQ(e.wking, 5);
  EXPECT_EQ(e.wcastle, 3);
  EXPECT_EQ(e.wsafety, fresh);

  e.wsafety = 999;  // a hit returns the stored value
  EXPECT_EQ(KingShelterWhite(board, board.KingSq[White], p), 999);
  board.Castling &= ~2;  // white loses the long castle
  const i32 withoutLong = KingShelterWhite(board, board.KingSq[White], p);
  EXPECT_EQ(withoutLong, fresh);  // short castling was the better alternative anyway
  EXPECT_EQ(e.wcastle, 1);
  EXPECT_EQ(e.wsafety, fresh);
  board.Castling &= ~1;
  EXPECT_EQ(KingShelterWhite(board, board.KingSq[White], p), ShelterWhite(board, 5, 6, 4));
  EXPECT_EQ(e.wcastle, 0);

  // The black entry is independent of the white one.
  EXPECT_EQ(e.bking, 255);
  const i32 black = KingShelterBlack(board, board.KingSq[Black], p);
  EXPECT_EQ(e.bking, 5);
  EXPECT_EQ(e.bcastle, 12);
  EXPECT_EQ(black, ShelterBlack(board, 7, 8, 6) + 10);
}

TEST(KingAttack, ScaleAndValue) {
  const i32 scale[] = {0, 1, 4, 9, 16, 25, 36, 49, 64, 64, 64, 64, 64, 64, 64, 64, 64};
  for (int n = 0; n <= 16; ++n) EXPECT_EQ(AttackScaleFor(n), scale[n]) << n;
  EXPECT_EQ(AttackScaleFor(17), 64);
  EXPECT_EQ(AttackScaleFor(1000), 64);

  const struct {
    i32 weight, attackers;
    bool queen;
    i32 pieces, shelter, value;
  } cases[] = {
      {60, 0, true, 3, 10, 10},        // no attacker: the shelter alone
      {90, 2, true, 3, 10, 55},        // 90 x 4 / 8 = 45
      {45, 3, false, 3, 0, 18},        // 45 x 9 / 8 = 50, then 50 x 3 / 8 = 18 (truncated)
      {15, 1, false, 1, 25, 25},       // 15 / 8 = 1, then 1 / 8 = 0
      {600, 30, true, 12, 20, 4820},   // the plateau for a count beyond the table
  };
  for (const auto& c : cases)
    EXPECT_EQ(KingAttackValue(c.weight, c.attackers, c.queen, c.pieces, c.shelter), c.value) << c.weight;
}

TEST(KingAttack, Zones) {
  // e1: d1 e1 f1 d2 e2 f2; widened towards black by d3 e3 f3.
  EXPECT_EQ(KingZone(4), 0x3838ULL);
  EXPECT_EQ(KingZoneWideWhite(4), 0x383838ULL);
  EXPECT_EQ(KingZoneWideBlack(4), 0x3838ULL);
  // h8 on the edge.
  EXPECT_EQ(KingZone(63), 0xC0C0000000000000ULL);
  EXPECT_EQ(KingZoneWideBlack(63), 0xC0C0C00000000000ULL);
  EXPECT_EQ(KingZoneWideWhite(63), 0xC0C0000000000000ULL);
}

}  // namespace
