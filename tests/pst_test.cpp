// Piece-square table lookups and the symmetry the evaluation relies on.
#include <gtest/gtest.h>

#include "eval/params.h"

namespace {

constexpr int Sq(char file, int rank) { return (rank - 1) * 8 + (file - 'a'); }

struct TTableCase {
  const char* name;
  const i32* table;
};

const TTableCase AllTables[] = {
    {"PawnPstMid", PawnPstMid},     {"KnightPstMid", KnightPstMid}, {"KnightPstEnd", KnightPstEnd},
    {"BishopPstMid", BishopPstMid}, {"BishopPstEnd", BishopPstEnd}, {"RookPstMid", RookPstMid},
    {"QueenPstMid", QueenPstMid},   {"QueenPstEnd", QueenPstEnd},   {"KingPstMid", KingPstMid},
    {"KingPstEnd", KingPstEnd},
};

// Black pieces read entry 63 - s; that equals the rank flip only while every
// table is left-right symmetric, so a typo in one half would break the mirror.
TEST(PieceSquareTables, AreLeftRightSymmetric) {
  for (const auto& t : AllTables)
    for (int s = 0; s < 64; ++s) EXPECT_EQ(t.table[s], t.table[s ^ 7]) << t.name << " square " << s;
}

TEST(PieceSquareTables, PawnTableIsZeroOnBackRanks) {
  for (int f = 0; f < 8; ++f) {
    EXPECT_EQ(PawnPstMid[f], 0);
    EXPECT_EQ(PawnPstMid[56 + f], 0);
  }
}

TEST(PieceSquareTables, RookTableDependsOnFileOnly) {
  for (int s = 0; s < 64; ++s) EXPECT_EQ(RookPstMid[s], RookPstMid[s & 7]) << s;
}

TEST(PieceSquareTables, Lookups) {
  struct {
    const i32* table;
    int square;
    i32 expected;
  } cases[] = {
      {KnightPstMid, 63 - Sq('g', 8), -41},  // black knight on g8 reads the b1 entry
      {KnightPstMid, Sq('g', 1), -41},
      {KnightPstMid, Sq('a', 8), -75},       // not rank-symmetric
      {KnightPstMid, Sq('a', 1), -52},
      {KnightPstMid, Sq('d', 5), 21},
      {KnightPstEnd, Sq('e', 4), 7},
      {BishopPstMid, Sq('b', 2), 2},
      {BishopPstMid, Sq('a', 6), -4},
      {BishopPstEnd, Sq('b', 8), -12},
      {BishopPstEnd, Sq('b', 1), -15},
      {RookPstMid, Sq('d', 7), 3},
      {QueenPstMid, Sq('a', 1), -7},
      {QueenPstMid, Sq('b', 2), 0},
      {QueenPstEnd, Sq('d', 4), 8},
      {KingPstMid, Sq('b', 1), 0},
      {KingPstMid, Sq('g', 1), 0},
      {KingPstMid, Sq('a', 1), -10},
      {KingPstMid, Sq('e', 1), -40},
      {KingPstMid, Sq('d', 6), -99},
      {KingPstEnd, Sq('e', 5), 20},
      {KingPstEnd, Sq('h', 8), -25},
      {PawnPstMid, Sq('a', 4), -8},
      {PawnPstMid, Sq('d', 4), 18},
      {PawnPstMid, Sq('c', 7), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.table[c.square], c.expected) << "square " << c.square;
}

}  // namespace
