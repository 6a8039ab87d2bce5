// Material entries: balance, phase, scales and classes, and the hash probe.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "eval/evaluation.h"
#include "eval/material.h"

namespace {

// The start-up sequence creates the table; make sure of it here too so the
// tests do not depend on what else the start-up does.
class Material : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!MatTable) InitEvalTables();
  }
};

struct TMatCase {
  const char* fen;
  i32 mid, end, phase, wmul, bmul, flag;
};

const TMatHash& EntryFor(const char* fen) {
  static TBoard board;
  EXPECT_TRUE(SetPosition(fen, board)) << fen;
  return MatTable[EvaluateMaterial(board)];
}

// The same men with the colours exchanged: ranks reversed, case swapped.
std::string FlipColours(const char* fen) {
  std::string placement(fen, size_t(std::strchr(fen, ' ') - fen)), flipped;
  for (size_t end = placement.size(); end != std::string::npos;) {
    const size_t slash = placement.rfind('/', end - 1);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (!flipped.empty()) flipped += '/';
    for (size_t i = begin; i < end; ++i) {
      const char c = placement[i];
      flipped += char(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    }
    end = slash;
  }
  return flipped + " b - - 0 1";
}

// Exchanging the colours exchanges the two king-safety classes; the others
// describe both sides alike.
i32 FlipFlags(i32 flag) {
  const i32 safety = MatWhiteKingSafety | MatBlackKingSafety;
  return (flag & ~safety) | ((flag & MatWhiteKingSafety) ? MatBlackKingSafety : 0) |
         ((flag & MatBlackKingSafety) ? MatWhiteKingSafety : 0);
}

// Checks the entry and the one for the colour-flipped position, which must
// mirror it: the black half of every rule is written separately.
void ExpectEntry(const TMatCase& c) {
  const TMatHash& e = EntryFor(c.fen);
  EXPECT_EQ(e.scoreMid, c.mid) << c.fen;
  EXPECT_EQ(e.scoreend, c.end) << c.fen;
  EXPECT_EQ(e.phase, c.phase) << c.fen;
  EXPECT_EQ(e.Wmul, c.wmul) << c.fen;
  EXPECT_EQ(e.Bmul, c.bmul) << c.fen;
  EXPECT_EQ(e.flag, c.flag) << c.fen;

  const std::string flipped = FlipColours(c.fen);
  const TMatHash& f = EntryFor(flipped.c_str());
  EXPECT_EQ(f.scoreMid, -c.mid) << flipped;
  EXPECT_EQ(f.scoreend, -c.end) << flipped;
  EXPECT_EQ(f.phase, c.phase) << flipped;
  EXPECT_EQ(f.Wmul, c.bmul) << flipped;
  EXPECT_EQ(f.Bmul, c.wmul) << flipped;
  EXPECT_EQ(f.flag, FlipFlags(c.flag)) << flipped;
}

TEST_F(Material, Entries) {
  const TMatCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 32, 10, 10,
       MatWhiteKingSafety | MatBlackKingSafety},
      // Queen against rook and bishop: rook gains 25 with no pawns, minor majority -20/-5.
      {"3rkb2/8/8/8/8/8/8/3QK3 w - - 0 1", 70, 175, 10, 1, 2, MatNoPawns},
      // Bishop pair against knight and bishop, four pawns each.
      {"2n1kb2/pppp4/8/8/8/8/PPPP4/2B1KB2 w - - 0 1", 50, 68, 4, 10, 10, 0},
      // Bishop pair with the opponent out of minors: +5 both.
      {"r3k3/pppp4/8/8/8/8/PPPP4/2B1KB2 w - - 0 1", 280 * 2 - 405 - 5 + 20 + 35 + 5,
       360 * 2 - 610 + 55 + 3 + 5 + 5, 5, 10, 10, 0},
      // Redundant majors: two rooks and a queen against queen and rook, no pawns.
      {"3qk2r/8/8/8/8/8/8/R2QK2R w - - 0 1", 405 + 25 - 16 - 8 + 8, 610 - 32 - 16 + 16, 21, 9, 1,
       MatNoPawns | MatWhiteKingSafety | MatBlackKingSafety},
      // Phase is capped at 32: three queens and four rooks a side.
      {"qqqrkrrr/8/8/8/8/8/8/QQQRKRRR w - - 0 1", 0, 0, 32, 1, 1,
       MatNoPawns | MatWhiteKingSafety | MatBlackKingSafety},
      // Knight counts more with many pawns, less with few.
      {"4k1n1/pppppppp/8/8/8/8/P7/4K1N1 w - - 0 1", -7 * 80, -7 * 120 - 20 - 15, 2, 3, 12, 0},
      // Each side's rook and bishop-pair corrections read that side's own pawn count.
      {"r3kn2/pppppp2/8/8/8/8/PP6/R1B1KB2 w - - 0 1", 50, -51, 9, 10, 10, 0},
  };
  for (const auto& c : cases) ExpectEntry(c);
}

TEST_F(Material, Classes) {
  const struct {
    const char* fen;
    i32 flag;
  } cases[] = {
      {"4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", MatPawnEnding},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", MatNoPawns},
      {"4k3/p7/8/8/8/8/P7/2B1K3 w - - 0 1", MatBishopAndPawns},
      {"2b1k3/p7/8/8/8/8/P7/4K3 w - - 0 1", MatBishopAndPawns},
      {"2b1k3/8/8/8/8/8/8/4K3 w - - 0 1", MatNoPawns},  // a bishop without pawns
      {"4k3/p4r2/8/8/8/8/P4R2/4K3 w - - 0 1", MatRookEnding},
      {"3qk3/p7/8/8/8/8/P7/3QK3 w - - 0 1", MatQueenEnding},
      {"2b1k3/p7/8/8/8/8/P7/2B1K3 w - - 0 1", MatBishopEnding},
      {"4k3/8/8/8/8/8/8/2B1KN2 w - - 0 1", MatNoPawns | MatBishopKnightMate},
      {"2b1kn2/8/8/8/8/8/8/4K3 w - - 0 1", MatNoPawns | MatBishopKnightMate},
      {"2b1kn2/p7/8/8/8/8/8/4K3 w - - 0 1", 0},  // with a pawn it is no mate pattern
      {"2b1kn2/8/8/8/8/8/8/2B1KN2 w - - 0 1", MatNoPawns},  // nor against a defender with pieces
      // King safety needs the enemy queen and at least five piece units.
      {"4k3/p7/8/8/8/8/P7/R2QK3 w - - 0 1", MatBlackKingSafety},
      {"4k3/p7/8/8/8/8/P7/3QK2N w - - 0 1", MatBlackKingSafety},
      {"4k3/p7/8/8/8/8/P7/3QK3 w - - 0 1", 0},
      {"r2qk3/p7/8/8/8/8/P7/4K3 w - - 0 1", MatWhiteKingSafety},
      {"3qkn2/p7/8/8/8/8/P7/3QK3 w - - 0 1", MatWhiteKingSafety},  // queens, but not a queen ending
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryFor(c.fen).flag, c.flag) << c.fen;
    const std::string flipped = FlipColours(c.fen);
    EXPECT_EQ(EntryFor(flipped.c_str()).flag, FlipFlags(c.flag)) << flipped;
  }
}

// Scale factors in tenths, for a total favouring white and one favouring black.
TEST_F(Material, ScaleFactors) {
  const struct {
    const char* fen;
    i32 wmul, bmul;
  } cases[] = {
      {"3rkb2/8/8/8/8/8/8/3QK3 w - - 0 1", 1, 2},        // queen against r >= 3; rook and minor against r >= 3
      {"r3k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", 8, 1},       // rook and pawn against rook
      {"n3k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", 7, 0},       // rook and pawn against knight
      {"4k3/pp6/8/8/8/8/8/1N2K3 w - - 0 1", 0, 10},      // a lone knight cannot win
      {"4k3/p7/8/8/8/8/8/4K3 w - - 0 1", 0, 14},         // pawn ending: amplified, bare side 0
      {"4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", 14, 14},
      {"1k6/8/8/8/8/8/P7/K7 w - - 0 1", 14, 0},          // a-pawn: the bare side cannot win
      {"1n2k3/pp6/8/8/8/8/PP6/1N2K3 w - - 0 1", 12, 12},  // one knight each
      {"1n2k3/pp6/8/8/8/8/P7/1N2K3 w - - 0 1", 3, 12},
      {"1n2k3/pp6/8/8/8/8/8/1N2K3 w - - 0 1", 0, 12},
      {"1n2k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 8, 0},      // two bishops against a knight overrides "one minor"
      {"1b2k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1, 0},
      {"1n2k3/8/8/8/8/8/8/R3K3 w - - 0 1", 2, 0},
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 0, 0},       // two knights cannot force mate
      {"4k3/p7/8/8/8/8/8/1N2K1N1 w - - 0 1", 3, 10},
      {"r3k3/8/8/8/8/8/8/R2QK3 w - - 0 1", 9, 1},        // heavy 14 against 5
      {"1n2k1n1/r7/8/8/8/8/8/1N1QK1N1 w - - 0 1", 7, 2},  // heavy 15 against 11
      {"r2qk3/8/8/8/8/8/8/R2QK3 w - - 0 1", 1, 1},       // equal heavy material
      {"n3k3/r7/8/8/8/8/P7/R1B1K3 w - - 0 1", 3, 2},     // one pawn, equal units, with a minor
      {"r3k3/r7/8/8/8/8/P7/R2RK3 w - - 0 1", 5, 1},      // one pawn, equal units, no minor
      {"q3k3/8/8/8/8/8/P7/3QK3 w - - 0 1", 7, 1},        // queen and pawn against queen
      {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 10},         // a rook against nothing keeps 10
      {"q3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1, 10},        // a queen against a rook matches no row
      {"2b1kb2/8/8/8/8/8/8/1N2KN2 w - - 0 1", 1, 1},     // two minors each
      {"4k3/8/8/8/8/8/8/BNB1KBN1 w - - 0 1", 10, 0},     // five minors match no row
      {"nn2k3/8/8/8/8/8/8/R1B1K3 w - - 0 1", 6, 1},      // rook and bishop against two knights
      {"nn2k3/8/8/8/8/8/8/1BB1KN2 w - - 0 1", 4, 1},     // three minors with two bishops against two knights
      {"nb2k3/8/8/8/8/8/8/3QK3 w - - 0 1", 8, 1},        // queen against knight and bishop
      {"r3k2r/8/8/8/8/8/8/2BQK3 w - - 0 1", 7, 1},       // queen and bishop against two rooks
      {"3qk3/8/8/8/8/8/8/RNB1KB2 w - - 0 1", 9, 1},      // rook and three minors against a queen
      {"1nb1k2r/8/8/8/8/8/8/R2QK3 w - - 0 1", 4, 2},     // heavy 14 against 11
      {"2b1k3/p7/8/8/8/8/P7/1N2KN2 w - - 0 1", 5, 10},   // two knights and a pawn against a minor with a pawn
  };
  for (const auto& c : cases) {
    const TMatHash& e = EntryFor(c.fen);
    EXPECT_EQ(e.Wmul, c.wmul) << c.fen;
    EXPECT_EQ(e.Bmul, c.bmul) << c.fen;
  }
}

// Two signatures in one slot evict each other; each refill gives the same entry.
TEST_F(Material, EvictionRecomputesTheSameEntry) {
  TBoard a, b;
  ASSERT_TRUE(SetPosition("3rkb2/8/8/8/8/8/8/3QK3 w - - 0 1", a));
  ASSERT_TRUE(SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", b));
  const i32 slot = EvaluateMaterial(a);
  const TMatHash first = MatTable[slot];

  // Plant a different signature in the same slot, as another position would.
  MatTable[slot].MatKey ^= 0x10000u;
  MatTable[slot].scoreMid = 12345;
  EXPECT_EQ(EvaluateMaterial(a), slot);
  EXPECT_EQ(MatTable[slot].scoreMid, first.scoreMid);
  EXPECT_EQ(MatTable[slot].flag, first.flag);

  // A hit returns the stored entry without recomputing it.
  MatTable[slot].scoreMid = 777;
  EXPECT_EQ(EvaluateMaterial(a), slot);
  EXPECT_EQ(MatTable[slot].scoreMid, 777);
  MatTable[slot].MatKey ^= 1;  // force a refill so later tests see the real entry
  EvaluateMaterial(a);
  EXPECT_EQ(MatTable[slot].scoreMid, first.scoreMid);

  EXPECT_EQ(EvaluateMaterial(b), i32(b.MatKey & 0xFFFF));
}

}  // namespace
