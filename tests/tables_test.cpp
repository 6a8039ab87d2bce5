// Attack and geometry tables: the examples of their rules, and every slider
// lookup against a plain walk along the rays.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board_checks.h"
#include "core/tables.h"

namespace {

// Squares count from a1 = 0 along each rank, so h1 is 7, a8 is 56, e4 is 28 and h8 is 63; the bare
// numbers used as squares in these tests are such indexes.
int Sq(const char* name) { return SquareFromText(name); }

Bitboard Squares(std::initializer_list<const char*> names) {
  Bitboard set = 0;
  for (const char* n : names) set |= SetMask[Sq(n)];
  return set;
}

// The reference for the slider lookups: steps from s by df files and dr ranks until it leaves the
// board. The starting square is not part of the result, but the first occupied square is, whatever
// stands there. From a1 going east with d1 occupied the result is b1, c1 and d1.
Bitboard Walk(int s, int df, int dr, Bitboard occ) {
  Bitboard set = 0;
  for (int f = FileOfSq(s) + df, r = RankOfSq(s) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
    set |= SetMask[8 * r + f];
    if (occ & SetMask[8 * r + f]) break;
  }
  return set;
}

// Sets up occupancy without placing any piece, which is enough for lookups that take only the
// board and a square. The callers reuse one static board, so it is cleared first; otherwise the
// previous occupancy would mix with the new one.
void SetOccupancy(TBoard& b, Bitboard occ) {
  ClearBoard(b);
  for (int s = 0; s < 64; s++) {
    if (!(occ & SetMask[s])) continue;
    ToggleOccupied(b, s);
  }
}

TEST(SliderTables, AgreeWithRayWalksOnAnyOccupancy) {
  static TBoard b;
  TTestRandom rng{0xC0FFEE};
  for (int trial = 0; trial < 300; trial++) {
    Bitboard occ = rng.Next();
    // Each further random word ANDed in halves the density, so the trials cycle through about 32,
    // 16 and 8 occupied squares, from short blocked rays to long ones. Trial 0 is replaced by the
    // empty board.
    if (trial % 3 == 1) occ &= rng.Next();
    if (trial % 3 == 2) occ &= rng.Next() & rng.Next();
    if (trial == 0) occ = 0;
    SetOccupancy(b, occ);
    // The slider's own square is occupied in some trials and empty in others; the result must be
    // the same, since a walk never looks at its starting square.
    for (int s = 0; s < 64; s++) {
      ASSERT_EQ(RankAttacks(b, s), Walk(s, 1, 0, occ) | Walk(s, -1, 0, occ)) << s << " " << occ;
      ASSERT_EQ(FileAttacks(b, s), Walk(s, 0, 1, occ) | Walk(s, 0, -1, occ)) << s << " " << occ;
      ASSERT_EQ(DiagA8H1Attacks(b, s), Walk(s, 1, -1, occ) | Walk(s, -1, 1, occ)) << s << " " << occ;
      ASSERT_EQ(DiagA1H8Attacks(b, s), Walk(s, 1, 1, occ) | Walk(s, -1, -1, occ)) << s << " " << occ;
      // Where the build reads the rotated layouts, this checks the two
      // diagonal lookups against each other; where it extracts lines, the
      // diagonals are cut from the bishop's attacks, and the walks above
      // check that table.
      ASSERT_EQ(BishopAttacks(b, s), DiagA8H1Attacks(b, s) | DiagA1H8Attacks(b, s)) << s << " " << occ;
    }
  }
}

TEST(SliderTables, ShiftsMasksAndExamples) {
  for (int s = 0; s < 64; s++) {
    // Skipping one bit and keeping six leaves out both end squares of the line: a blocker on the
    // edge cannot shorten a ray that ends there anyway. For e4 the rank shift is 8 * 3 + 1 = 25,
    // the bit of b4, and the mask 63 reaches up to g4.
    EXPECT_EQ(RankShift[s], 8 * RankOfSq(s) + 1);
    EXPECT_EQ(FileShift[s], 8 * FileOfSq(s) + 1);
    EXPECT_EQ(RankIndexMask[s], 63);
    EXPECT_EQ(FileIndexMask[s], 63);
  }
  // Anti-diagonal of a1 and diagonal of h1 start at bit 63: shift 63, mask 0.
  EXPECT_EQ(DiagA8H1Shift[0], 63);
  EXPECT_EQ(DiagA8H1IndexMask[0], 0);
  EXPECT_EQ(DiagA1H8Shift[7], 63);
  EXPECT_EQ(DiagA1H8IndexMask[7], 0);
  struct Case {
    const char* square;
    int antiShift, antiMask, diagShift, diagMask;
  };
  // All squares of one diagonal share shift and mask: b1 and e4 both have 37 and 63. The mask
  // holds one bit less than the diagonal has squares, at most six: b8-a7 has two squares and mask
  // 1, c1-a3 three and mask 3, c1-h6 six and mask 31.
  const Case cases[] = {{"h8", 1, 0, 29, 63}, {"a8", 29, 63, 1, 0},   {"b1", 62, 1, 37, 63},
                        {"c1", 59, 3, 44, 31}, {"e4", 29, 63, 37, 63}, {"b8", 22, 63, 2, 1}};
  for (const Case& c : cases) {
    const int s = Sq(c.square);
    EXPECT_EQ(DiagA8H1Shift[s], c.antiShift) << c.square;
    EXPECT_EQ(DiagA8H1IndexMask[s], c.antiMask) << c.square;
    EXPECT_EQ(DiagA1H8Shift[s], c.diagShift) << c.square;
    EXPECT_EQ(DiagA1H8IndexMask[s], c.diagMask) << c.square;
  }
  // Index 0 means no blocker, so a rook on a1 sees b1 to h1, bits 1 to 7, which is 254. Index 1
  // has only its lowest bit set, a blocker on b1, and the attack ends there.
  EXPECT_EQ(RankAttackTable[0][0], 254u);
  EXPECT_EQ(RankAttackTable[0][1], SetMask[1]);
  for (int i = 0; i < 64; i++) EXPECT_EQ(DiagA8H1AttackTable[0][i], 0u);
  EXPECT_EQ(FileAttackTable[0][0], FileBB[0] & ~SetMask[0]);

  static TBoard b;
  SetOccupancy(b, Squares({"a1", "h1"}));
  EXPECT_EQ(RookAttacks(b, 0), (RankBB[0] | FileBB[0]) & ~SetMask[0]);
  EXPECT_EQ(BishopAttacks(b, 0), RayNorthEast[0]);
  // The blockers a2 and b1 stand next to each other on one diagonal: each bishop attacks the
  // other's square and runs freely the other way. c3 is on neither bishop's lines.
  SetOccupancy(b, Squares({"a2", "b1", "c3"}));
  EXPECT_EQ(BishopAttacks(b, Sq("a2")), Squares({"b1", "b3", "c4", "d5", "e6", "f7", "g8"}));
  EXPECT_EQ(BishopAttacks(b, Sq("b1")), Squares({"a2", "c2", "d3", "e4", "f5", "g6", "h7"}));
  EXPECT_EQ(QueenAttacks(b, Sq("c3")), BishopAttacks(b, Sq("c3")) | RookAttacks(b, Sq("c3")));
  // On a full board each ray stops at its first step, which leaves a corner queen its three
  // neighbours.
  for (int corner : {0, 7, 56, 63}) {
    SetOccupancy(b, ~Bitboard(0));
    EXPECT_EQ(PopCount(QueenAttacks(b, corner)), 3) << corner;
  }
}

TEST(LeaperTables, Examples) {
  EXPECT_EQ(KnightAttacks[0], Squares({"b3", "c2"}));
  EXPECT_EQ(PopCount(KnightAttacks[Sq("e4")]), 8);
  EXPECT_EQ(KingAttacks[7], Squares({"g1", "g2", "h2"}));
  EXPECT_EQ(PopCount(KingAttacks[Sq("e4")]), 8);
  EXPECT_EQ(PawnAttacks[White][Sq("e4")], Squares({"d5", "f5"}));
  EXPECT_EQ(PawnAttacks[Black][Sq("e4")], Squares({"d3", "f3"}));
  // A pawn on the a- or h-file has one capture square; a second one would mean the shift wrapped
  // round to the far side of the board.
  EXPECT_EQ(PawnAttacks[White][Sq("a2")], Squares({"b3"}));
  EXPECT_EQ(PawnAttacks[Black][Sq("h7")], Squares({"g6"}));
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(PawnAttacks[White][56 + f], 0u);
    EXPECT_EQ(PawnAttacks[Black][f], 0u);
  }
}

TEST(LineTables, RaysBetweenAndDirections) {
  // Between leaves out both end squares, and is empty for squares that share no line, are adjacent
  // or are the same.
  EXPECT_EQ(Between[0][63], Squares({"b2", "c3", "d4", "e5", "f6", "g7"}));
  EXPECT_EQ(Between[0][Sq("b3")], 0u);
  EXPECT_EQ(Between[0][Sq("a2")], 0u);
  EXPECT_EQ(Between[Sq("e4")][Sq("e4")], 0u);
  EXPECT_EQ(Between[Sq("h1")][Sq("a1")], RankBB[0] & ~Squares({"a1", "h1"}));
  struct Dir {
    const char *from, *to;
    int code;
  };
  // The codes add up from 1 for a step north and 10 for a step east: north-east is 11, south-east
  // 10 - 1 = 9, north-west -9. 0 means that no line joins the two squares, or that they are the
  // same.
  const Dir dirs[] = {{"e4", "e8", 1},  {"e4", "e1", -1}, {"e4", "h4", 10}, {"e4", "a4", -10}, {"e4", "h7", 11},
                      {"e4", "a8", -9}, {"e4", "h1", 9},  {"e4", "b1", -11}, {"e4", "f6", 0},  {"e4", "e4", 0}};
  for (const Dir& d : dirs) EXPECT_EQ(Direction[Sq(d.from)][Sq(d.to)], d.code) << d.from << d.to;
  for (int s = 0; s < 64; s++) {
    EXPECT_TRUE(RookLines[s] & SetMask[s]);
    EXPECT_FALSE(BishopRays[s] & SetMask[s]);
    EXPECT_EQ(RookLines[s], RankBB[RankOfSq(s)] | FileBB[FileOfSq(s)]);
    EXPECT_EQ(RayNorth[s] | RaySouth[s] | RayEast[s] | RayWest[s], RookLines[s] & ~SetMask[s]);
    EXPECT_EQ(RayNorthEast[s] | RayNorthWest[s] | RaySouthEast[s] | RaySouthWest[s], BishopRays[s]);
    // RankOf and FileOf count from 1, while RankOfSq and FileOfSq count from 0: e4 has RankOf 4
    // but RankOfSq 3.
    EXPECT_EQ(RankOf[s], RankOfSq(s) + 1);
    EXPECT_EQ(FileOf[s], FileOfSq(s) + 1);
    for (int t = 0; t < 64; t++) {
      // Each between-set is the stretch of one ray from s up to t.
      if (Direction[s][t] == 0) {
        EXPECT_EQ(Between[s][t], 0u);
      }
      if (Direction[s][t] == 1) {
        // For e4 and e8, north of e4 is e5 to e8 and south of e8 is e7 to e1; they share e5, e6
        // and e7.
        EXPECT_EQ(Between[s][t], RayNorth[s] & RaySouth[t]);
      }
      if (Direction[s][t] == 11) {
        EXPECT_EQ(Between[s][t], RayNorthEast[s] & RaySouthWest[t]);
      }
      if (Direction[s][t] == 9) {
        EXPECT_EQ(Between[s][t], RaySouthEast[s] & RayNorthWest[t]);
      }
    }
  }
  EXPECT_EQ(RayNorth[Sq("e4")], Squares({"e5", "e6", "e7", "e8"}));
  EXPECT_EQ(RaySouthWest[Sq("c3")], Squares({"b2", "a1"}));
}

TEST(PawnGeometry, Examples) {
  const int e4 = Sq("e4");
  // RankBB and FileBB are indexed from 0, so RankBB[4] is the fifth rank. The pawn's own rank
  // belongs to neither side's forward ranks.
  EXPECT_EQ(ForwardRanks[White][e4], RankBB[4] | RankBB[5] | RankBB[6] | RankBB[7]);
  EXPECT_EQ(ForwardRanks[Black][e4], RankBB[0] | RankBB[1] | RankBB[2]);
  EXPECT_EQ(AdjacentFiles[e4], FileBB[3] | FileBB[5]);
  EXPECT_EQ(AdjacentFiles[Sq("a4")], FileBB[1]);
  EXPECT_EQ(PassedMask[White][e4], (FileBB[3] | FileBB[4] | FileBB[5]) & ForwardRanks[White][e4]);
  EXPECT_EQ(PassedMask[Black][Sq("h5")], (FileBB[6] | FileBB[7]) & ForwardRanks[Black][Sq("h5")]);
  // Support squares lie beside the pawn and one rank behind it, where behind depends on the
  // colour: rank 3 for White on e4, rank 5 for Black.
  EXPECT_EQ(SupportMask[White][e4], Squares({"d3", "f3", "d4", "f4"}));
  EXPECT_EQ(SupportMask[Black][e4], Squares({"d4", "f4", "d5", "f5"}));
  EXPECT_EQ(AdjacentBehind[White][Sq("b2")], Squares({"a1", "a2", "c1", "c2"}));
  EXPECT_EQ(AdjacentBehind[Black][Sq("b7")], Squares({"a7", "a8", "c7", "c8"}));
  EXPECT_EQ(LightSquares & SetMask[0], 0u);
  EXPECT_EQ(LightSquares | DarkSquares, ~Bitboard(0));
}

// Checks the reverse lookup, from a target square to its attackers, by going forward: every
// piece's own attacks are computed and those that reach s are collected. What stands on s is not
// considered, so a piece defending one of its own side counts as an attacker too.
TEST(Attackers, AttackersToMatchesEveryPiecesOwnAttacks) {
  static TBoard b;
  ForSampledPositions(b, 120, 77, [](const TBoard& pos) {
    for (int s = 0; s < 64; s++) {
      Bitboard expected = 0;
      for (int q = 0; q < 64; q++) {
        const int p = pos.Squares[q];
        Bitboard attacks = 0;
        // The sign of a square's entry is the colour, positive for White, and its size the kind of
        // piece. Only pawns need the colour here; an empty square falls to the default and attacks
        // nothing.
        switch (p < 0 ? -p : p) {
          case Pawn: attacks = PawnAttacks[p > 0 ? White : Black][q]; break;
          case Knight: attacks = KnightAttacks[q]; break;
          case Bishop: attacks = BishopAttacks(pos, q); break;
          case Rook: attacks = RookAttacks(pos, q); break;
          case Queen: attacks = QueenAttacks(pos, q); break;
          case King: attacks = KingAttacks[q]; break;
          default: break;
        }
        if (attacks & SetMask[s]) expected |= SetMask[q];
      }
      ASSERT_EQ(AttackersTo(pos, s), expected) << FenOf(pos) << " square " << s;
      // The expected set holds attackers of both colours, so each side's answer comes from cutting
      // it with that side's occupancy.
      ASSERT_EQ(IsAttacked(White, s, pos), (expected & pos.Occupied[White]) != 0) << FenOf(pos) << " " << s;
      ASSERT_EQ(IsAttacked(Black, s, pos), (expected & pos.Occupied[Black]) != 0) << FenOf(pos) << " " << s;
    }
  });
}

}  // namespace
