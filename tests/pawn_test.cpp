// Pawn structure scores, passers, bishop obstruction weights and the pawn hash.
#include <gtest/gtest.h>

#include <string>

#include "eval/evaluation.h"
#include "eval/pawn.h"
#include "core/tables.h"

namespace {

class Pawns : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!PawnTable) InitEvalTables();
  }
};

constexpr int Sq(char file, int rank) { return (rank - 1) * 8 + (file - 'a'); }
constexpr Bitboard Bit(int s) { return Bitboard(1) << s; }

constexpr i32 Blocked(i32 whiteLight, i32 whiteDark, i32 blackLight, i32 blackDark) {
  return i32(u32(whiteLight) | u32(whiteDark) << 8 | u32(blackLight) << 16 | u32(blackDark) << 24);
}

struct TPawnCase {
  const char* fen;
  i32 mid, end;
  Bitboard passers;
  i32 blocked;
};

const TPawnHash& EntryFor(const char* fen, TBoard& board) {
  EXPECT_TRUE(SetPosition(fen, board)) << fen;
  return PawnTable[EvaluatePawns(board)];
}

TEST_F(Pawns, Structures) {
  const TPawnCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 0, Blocked(6, 6, 6, 6)},
      // Lone a4: one island, isolated on an open file, passed, a-file placement.
      {"4k3/8/8/8/P7/8/8/4K3 w - - 0 1", -13, -15, Bit(Sq('a', 4)), Blocked(1, 0, 0, 0)},
      // Doubled isolated pawns: the rear one is closed and pays both doubled-isolated
      // and isolated amounts; the front one is an isolated passer on the third rank.
      {"4k3/8/8/8/8/2P5/2P5/4K3 w - - 0 1", -23, -40, Bit(Sq('c', 3)), Blocked(2, 3, 0, 0)},
      // e3 is backward on a half-open file (its stop square is hit by d5); d4 is
      // supported and fixed by d5, which is closed and isolated. Fixed pawns count twice.
      {"4k3/8/8/3p4/3P4/4P3/8/4K3 w - - 0 1", 11, -5, 0, Blocked(0, 13, 10, 0)},
      // Gap between a2 and c2 with the b-file empty; two islands, two weak passers.
      {"4k3/8/8/8/8/8/P1P5/4K3 w - - 0 1", -37, -42, Bit(Sq('a', 2)) | Bit(Sq('c', 2)), Blocked(3, 0, 0, 0)},
      // b5 is a candidate (one helper on a4 against one sentry on c7); a4 is passed.
      {"4k3/2p5/8/1P6/P7/8/8/4K3 w - - 0 1", 25, 45, Bit(Sq('a', 4)), Blocked(3, 0, 0, 2)},
      // Connected passers: white scores the pair d5-e4 (5 and 10 of it come from the
      // connection), while the mirrored black pair d4-e5 is not on one rank and scores none.
      {"4k3/8/8/3P4/4P3/8/8/4K3 w - - 0 1", 74, 55, Bit(Sq('d', 5)) | Bit(Sq('e', 4)), Blocked(10, 0, 0, 0)},
      {"4k3/8/8/4p3/3p4/8/8/4K3 w - - 0 1", -69, -45, Bit(Sq('d', 4)) | Bit(Sq('e', 5)), Blocked(0, 0, 0, 10)},
      // Side by side on their fifth rank, the black pair is connected: 10 and 20 of it.
      {"4k3/8/8/8/3pp3/8/8/4K3 w - - 0 1", -82, -75, Bit(Sq('d', 4)) | Bit(Sq('e', 4)), Blocked(0, 0, 5, 5)},
      {"4k3/8/8/3PP3/8/8/8/4K3 w - - 0 1", 82, 75, Bit(Sq('d', 5)) | Bit(Sq('e', 5)), Blocked(5, 5, 0, 0)},
      // b3 is not backward: its stop square could be guarded by c5, the passer that runs
      // with no enemy pawn on the king's wing. a7 is isolated, its path watched by b3.
      {"4k3/p7/8/2P5/8/1P6/8/4K3 w - - 0 1", 45, 50, Bit(Sq('c', 5)), Blocked(2, 3, 0, 1)},
      // The same with a6: the square two ahead of b3 is hit, so b3 is backward after all.
      {"4k3/8/p7/2P5/8/1P6/8/4K3 w - - 0 1", 35, 35, Bit(Sq('c', 5)), Blocked(2, 3, 1, 0)},
      // With c4 just ahead, b3 is not backward although b5 is hit: it can step up beside c4.
      {"4k3/8/p7/8/2P5/1P6/8/4K3 w - - 0 1", 38, 30, Bit(Sq('c', 4)), Blocked(5, 0, 1, 0)},
      // No own pawn can ever guard b4: backward on an open file, and then on a closed one.
      {"4k3/p7/2P5/8/8/1P6/8/4K3 w - - 0 1", 58, 65, Bit(Sq('c', 6)), Blocked(5, 0, 0, 1)},
      {"4k3/8/1pP5/8/8/1P6/8/4K3 w - - 0 1", 49, 63, Bit(Sq('c', 6)), Blocked(5, 0, 0, 2)},
      // A neighbour on the pawn's own rank closes the gap between a2 and c2.
      {"4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1", -2, 10, Bit(Sq('a', 2)) | Bit(Sq('b', 2)) | Bit(Sq('c', 2)),
       Blocked(3, 1, 0, 0)},
      // d5 is connected to both c4 and e4, and protected by both.
      {"4k3/8/8/3P4/2P1P3/8/8/4K3 w - - 0 1", 94, 75, Bit(Sq('c', 4)) | Bit(Sq('e', 4)) | Bit(Sq('d', 5)),
       Blocked(13, 0, 0, 0)},
      // b2, two ranks behind, can still come up to c4: not backward, and a candidate.
      {"4k3/8/3p4/8/2P5/8/1P6/4K3 w - - 0 1", 11, 30, Bit(Sq('b', 2)), Blocked(3, 1, 0, 3)},
      // c5 beside b5 is no sentry: b5 stays a candidate against a7 alone.
      {"4k3/p7/8/1Pp5/P7/8/8/4K3 w - - 0 1", 17, 40, Bit(Sq('c', 5)), Blocked(3, 0, 0, 4)},
      // Black: d4 is a protected, supported lone passer; c5 leaves a gap to a5 and, a rank
      // behind d4, is not scored as connected to it.
      {"4k3/8/8/p1p5/3p4/8/7P/4K3 w - - 0 1", -65, -48,
       Bit(Sq('h', 2)) | Bit(Sq('d', 4)) | Bit(Sq('a', 5)) | Bit(Sq('c', 5)), Blocked(0, 1, 0, 9)},
  };
  for (const auto& c : cases) {
    TBoard board;
    const TPawnHash& e = EntryFor(c.fen, board);
    EXPECT_EQ(e.scoremid, c.mid) << c.fen;
    EXPECT_EQ(e.scoreend, c.end) << c.fen;
    EXPECT_EQ(e.PasserBB, c.passers) << c.fen;
    EXPECT_EQ(e.blocked, c.blocked) << c.fen;
  }
}

// A probe that hits returns the stored entry; a refill after eviction gives
// the same structure values and marks the shelters as not yet computed.
TEST_F(Pawns, HashHitsAndRefills) {
  TBoard board;
  const char* fen = "r3k2r/pp3ppp/2p5/3pP3/3P4/8/PP3PPP/R3K2R w KQk - 0 1";
  const TPawnHash fresh = EntryFor(fen, board);
  const i32 slot = EvaluatePawns(board);
  EXPECT_EQ(slot, i32(board.PawnKey & 0xFFFF));
  EXPECT_EQ(fresh.wking, 255);
  EXPECT_EQ(fresh.bking, 255);
  EXPECT_EQ(fresh.wcastle, 3);
  EXPECT_EQ(fresh.bcastle, 4);

  TPawnHash& e = PawnTable[slot];
  e.scoremid = 999;  // a hit must not recompute
  EXPECT_EQ(EvaluatePawns(board), slot);
  EXPECT_EQ(e.scoremid, 999);

  // Another structure sharing the low 16 bits takes the slot over.
  e.PawnKey ^= u64(1) << 40;
  e.wking = 4;
  EXPECT_EQ(EvaluatePawns(board), slot);
  EXPECT_EQ(e.PawnKey, board.PawnKey);
  EXPECT_EQ(e.scoremid, fresh.scoremid);
  EXPECT_EQ(e.scoreend, fresh.scoreend);
  EXPECT_EQ(e.PasserBB, fresh.PasserBB);
  EXPECT_EQ(e.blocked, fresh.blocked);
  EXPECT_EQ(e.wking, 255);
}

// Without pawns the key is 0, so the never-written slot 0 already is the
// right (empty) entry.
TEST_F(Pawns, NoPawnsUseTheZeroSlot) {
  TBoard board;
  ASSERT_TRUE(SetPosition("r3k3/8/8/8/8/8/8/4K2R w - - 0 1", board));
  EXPECT_EQ(board.PawnKey, 0u);
  const TPawnHash& e = PawnTable[EvaluatePawns(board)];
  EXPECT_EQ(&e, &PawnTable[0]);
  EXPECT_EQ(e.scoremid, 0);
  EXPECT_EQ(e.scoreend, 0);
  EXPECT_EQ(e.PasserBB, 0u);
  EXPECT_EQ(e.blocked, 0);
}

TEST_F(Pawns, DerivedMasksFollowTheirRules) {
  const struct {
    const Bitboard* table;
    int square;
    Bitboard expected;
  } cases[] = {
      {PawnNeighbourhood, Sq('a', 1), Bit(Sq('b', 1)) | Bit(Sq('b', 2)) | Bit(Sq('b', 3))},
      {PawnNeighbourhood, Sq('h', 8), Bit(Sq('g', 6)) | Bit(Sq('g', 7)) | Bit(Sq('g', 8))},
      {PawnNeighbourhood, Sq('d', 4), (FileBB[2] | FileBB[4]) & (RankBB[1] | RankBB[2] | RankBB[3] | RankBB[4] | RankBB[5])},
      {FilesEast, Sq('c', 3), FileBB[3] | FileBB[4] | FileBB[5] | FileBB[6] | FileBB[7]},
      {FilesEast, Sq('h', 5), 0},
      {FilesWest, Sq('c', 3), FileBB[0] | FileBB[1]},
      {FilesWest, Sq('a', 7), 0},
      {TwoFilesWest, Sq('c', 5), Bit(Sq('a', 5))},
      {TwoFilesWest, Sq('h', 1), Bit(Sq('f', 1))},
      {TwoFilesWest, Sq('b', 5), 0},
      {TwoFilesWest, Sq('a', 2), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.table[c.square], c.expected) << "square " << c.square;
}

// The colour-flipped structure scores the negated values, with colour weights
// and passers exchanged, except where two passers of one side stand in each
// other's neighbourhood on different ranks: only white scores such a pair.
std::string PawnFen(const i32 squares[64], bool flip) {
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int s = rank * 8 + file;
      i32 piece = flip ? -squares[s ^ 56] : squares[s];
      char c = piece == 1 ? 'P' : piece == -1 ? 'p' : piece == 6 ? 'K' : piece == -6 ? 'k' : 0;
      if (!c) {
        ++empty;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  return fen + " w - - 0 1";
}

bool HasUnevenConnectedPair(Bitboard passers) {
  for (Bitboard a = passers; a; a &= a - 1) {
    const int s = LowestBit(a);
    for (Bitboard b = passers & PawnNeighbourhood[s]; b; b &= b - 1)
      if (RankOfSq(LowestBit(b)) != RankOfSq(s)) return true;
  }
  return false;
}

Bitboard FlipRanks(Bitboard b) { return __builtin_bswap64(b); }

TEST_F(Pawns, MirroredStructuresScoreAlike) {
  u32 seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  int compared = 0;
  for (int round = 0; round < 400; ++round) {
    i32 squares[64] = {};
    squares[Sq('e', 1)] = 6;
    squares[Sq('e', 8)] = -6;
    for (int side = 0; side < 2; ++side) {
      const int count = 1 + next() % 8;
      for (int i = 0; i < count; ++i) {
        const int s = 8 + (next() >> 8) % 48;
        // Keep the kings out of check by pawns.
        if (squares[s] || s == Sq('d', 2) || s == Sq('f', 2) || s == Sq('d', 7) || s == Sq('f', 7)) continue;
        squares[s] = side == 0 ? 1 : -1;
      }
    }
    TBoard a, b;
    const std::string fa = PawnFen(squares, false), fb = PawnFen(squares, true);
    ASSERT_TRUE(SetPosition(fa, a)) << fa;
    ASSERT_TRUE(SetPosition(fb, b)) << fb;
    const TPawnHash ea = PawnTable[EvaluatePawns(a)];
    const TPawnHash eb = PawnTable[EvaluatePawns(b)];
    EXPECT_EQ(eb.PasserBB, FlipRanks(ea.PasserBB)) << fa;
    // Flipping the ranks also flips square colours: white-on-light becomes black-on-dark.
    EXPECT_EQ(eb.blocked, Blocked(BlackDarkBlocked(ea.blocked), BlackLightBlocked(ea.blocked),
                                  WhiteDarkBlocked(ea.blocked), WhiteLightBlocked(ea.blocked)))
        << fa;
    const Bitboard whitePassers = ea.PasserBB & a.PieceBB[Pawn], blackPassers = ea.PasserBB & a.PieceBB[-Pawn];
    if (HasUnevenConnectedPair(whitePassers) || HasUnevenConnectedPair(blackPassers)) continue;
    ++compared;
    EXPECT_EQ(eb.scoremid, -ea.scoremid) << fa;
    EXPECT_EQ(eb.scoreend, -ea.scoreend) << fa;
  }
  EXPECT_GT(compared, 200);
}

}  // namespace
