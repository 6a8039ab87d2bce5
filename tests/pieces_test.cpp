// Piece activity terms: outposts, bishops' pawns and traps, rook files and
// ranks, queens, threats and loose minors, and the king-attack collection.
#include <gtest/gtest.h>

#include "eval/params.h"
#include "eval/pawn.h"
#include "eval/pieces.h"
#include "eval/safety.h"
#include "eval_positions.h"

namespace {

struct TPieceResult {
  i32 mid, end;
  TEvalInfo info;
};

// The piece terms of a position from zero, placement tables taken out so
// that the amounts below are the activity terms alone (the mirror test of
// the evaluation covers the placement lookups).
TPieceResult PieceTerms(const std::string& fen) {
  TBoard board;
  EXPECT_TRUE(SetPosition(fen, board)) << fen;
  TPieceResult r{};
  PrepareEvalInfo(board, PawnTable[EvaluatePawns(board)].blocked, 0, 0, r.info);
  EvaluatePieces(board, r.info);
  r.mid = r.info.mid;
  r.end = r.info.end;
  for (int s = 0; s < 64; ++s) {
    const int p = board.Squares[s];
    const int sign = p > 0 ? 1 : -1, sq = p > 0 ? s : 63 - s;
    switch (p * sign) {
      case Knight:
        r.mid -= sign * KnightPstMid[sq];
        r.end -= sign * KnightPstEnd[sq];
        break;
      case Bishop:
        r.mid -= sign * BishopPstMid[sq];
        r.end -= sign * BishopPstEnd[sq];
        break;
      case Rook:
        r.mid -= sign * RookPstMid[sq];
        break;
      case Queen:
        r.mid -= sign * QueenPstMid[sq];
        r.end -= sign * QueenPstEnd[sq];
        break;
      default:
        break;
    }
  }
  return r;
}

std::string Mirrored(const std::string& fen) {
  TBoard board;
  SetPosition(fen, board);
  return FenOf(board, true);
}

struct TPieceCase {
  const char* fen;
  i32 mid, end;
  i32 attackWeight, attackers;  // of white against the black king
  const char* why;
};

// Each case is checked as given and colour-mirrored (negated amounts, the
// attack counters moving to black).
TEST(PieceTerms, Cases) {
  const TPieceCase cases[] = {
      // Nd5: outpost 2+2+5+3+3 / 3+3+5+3+3, mobility b6 c7 e7 f6 (24/32); e7 and f6 reach the king.
      {"4k3/8/8/3N4/2P5/8/8/7K w - - 0 1", 39, 49, 15, 1, "knight outpost, whole chain"},
      // Nd4: outpost and pawn support, but no king square or loose man in reach, so the
      // rank and file rows are not reached either.
      {"4k3/8/8/8/3N4/2P5/8/7K w - - 0 1", 28, 38, 15, 0, "knight outpost chain stops"},
      // Ne6 on the sixth rank: the d/e-file row needs the fifth-rank row.
      {"4k3/8/4N3/3P4/8/8/8/7K w - - 0 1", 33, 43, 15, 1, "knight outpost on the sixth"},
      {"4k3/8/8/3N4/8/8/8/7K w - - 0 1", 26, 35, 15, 1, "undefended outpost"},
      // Nc5: the chain up to the fifth rank (2+2+5+3 / 3+3+5+3), but c is no centre file.
      {"4k3/8/8/2N5/1P6/8/8/7K w - - 0 1", 36, 46, 15, 1, "knight outpost off the centre"},
      // Nd4 hits the loose Be6 (+5/+5), guards e2 (+4/+2), outpost 2/3, mobility 4; the
      // bishop guards d7 f7 (+2/+1) and has 7 squares ahead.
      {"4k3/8/4b3/8/3N4/8/8/4K3 w - - 0 1", -2, 6, 15, 0, "knight hits a bishop"},
      // Be4 hit by f5 (-5/-7), hits f5 (+3/+4) and the loose Nb7 (+5/+5), f5 a target ahead
      // (+2 end), blocked -1, mobility 4; the knight has 3 squares ahead.
      {"7k/1n6/8/5p2/4B3/8/8/4K3 w - - 0 1", 4, -1, 0, 0, "bishop hits a knight"},
      // Ra3 hits the Ne3 (+4/+5) and the Qa8 (+5/+5), open file 23/16, mobility 10; the
      // knight: outpost 2/3, mobility 4; the queen: own zone +5/+2, loose rook +5/+5,
      // mobility b8 and a3 only.
      {"q1k5/1p6/8/8/8/R3n3/8/7K w - - 0 1", 12, 10, 0, 0, "rook hits a knight and a queen"},
      // Ne4 with a black pawn on e7 (-1), outpost 2/3, mobility c5 g5 (d6 f6 are guarded).
      {"4k3/4p3/8/8/4N3/8/8/7K w - - 0 1", 13, 18, 15, 0, "knight before an enemy pawn"},
      // Bd3: pawns on its colour -(5 + 4/2), two enemy light pawns ahead +4 in the
      // ending, f1 in the own king zone, mobility a6 b5 c4.
      {"6k1/7p/8/5p2/4P3/3B4/8/6K1 w - - 0 1", 10, 13, 0, 0, "bishop colour complex"},
      // Ba7 shut in by b6: -75, blocked -1, attacks the unguarded b6 pawn, mobility b8.
      {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -68, -67, 0, 0, "trapped bishop"},
      // The other shut-in patterns. Bh7 before g6 as Ba7 before b6.
      {"4k3/7B/6p1/8/8/8/8/4K3 w - - 0 1", -68, -67, 0, 0, "trapped bishop h7"},
      // Bh1 behind f3 and Ba1 behind c3 (-75): blocked -1, the pawn ahead is a target
      // (+2 end) and unguarded (+3/+4), one square of mobility.
      {"4k3/8/8/8/8/5p2/8/4K2B w - - 0 1", -68, -65, 0, 0, "corner bishop h1"},
      {"4k3/8/8/8/8/2p5/8/B3K3 w - - 0 1", -68, -65, 0, 0, "corner bishop a1"},
      // Behind an own pawn on the rim (-37): blocked -2, mobility ahead only.
      {"4k3/8/B7/1P6/8/8/8/4K3 w - - 0 1", -29, -29, 0, 0, "rim bishop a6"},
      {"4k3/8/7B/6P1/8/8/8/4K3 w - - 0 1", -29, -29, 15, 1, "rim bishop h6, f8 in the king zone"},
      {"4k3/8/8/8/8/1P6/B7/4K3 w - - 0 1", -39, -39, 0, 0, "rim bishop a2"},
      {"4k3/8/8/8/8/6P1/7B/4K3 w - - 0 1", -39, -39, 0, 0, "rim bishop h2"},
      // Bd5 on a defended outpost that reaches f7 in the king zone: +1/+2 and +3/+4,
      // blocked -3, mobility ahead 6.
      {"4k3/8/8/3B4/2P5/8/8/4K3 w - - 0 1", 31, 33, 15, 1, "bishop outpost"},
      // Rd4 on an open file: 3+20 / 6+10 and mobility 14.
      {"7k/8/8/8/3R4/8/8/7K w - - 0 1", 51, 58, 0, 0, "rook on an open file"},
      {"3k4/8/8/8/3R4/8/8/7K b - - 0 1", 61, 58, 30, 1, "open file through the king zone"},
      // Rd1 against an undefendable d6 pawn: half-open +5/+5, the pawn itself +2/+3,
      // own king zone +4, mobility 11.
      {"7k/8/3p4/8/8/8/8/3R3K w - - 0 1", 36, 47, 0, 0, "rook against a weak pawn"},
      // e5 cannot go back to defend d6, so d6 stays weak; e5 takes d4 from the mobility.
      {"7k/8/3p4/4p3/8/8/8/3R3K w - - 0 1", 34, 44, 0, 0, "weak pawn, neighbour below"},
      // Re4 hit by d5: -7/-10; own king zone +4, open file 23/16, mobility 12 (not e1, c4).
      {"7k/8/8/3p4/4R3/8/8/4K3 w - - 0 1", 44, 42, 0, 0, "rook attacked by a pawn"},
      // Rd5 on a defended outpost: +1/+2, but the king and its zone are on its file, not
      // its rank. Open file into the zone 33/16, own king zone +4, mobility 14.
      {"3k4/8/8/3R4/2P5/8/8/4K3 b - - 0 1", 66, 60, 30, 1, "rook outpost, king on the file"},
      // Ra1 loses a3 to the Bd6 (mobility 9), open file 23/16, own king zone +4; the
      // bishop has 7 squares ahead.
      {"7k/8/3b4/8/8/8/8/R3K3 w - - 0 1", 10, 8, 0, 0, "rook mobility without enemy bishop squares"},
      // Qa1 loses b1, b2, a8 and h8 to the Rb8 (mobility 13), reaches h8 (+5/+5 loose
      // king, weight 60), guards d1 e1; the rook: king zone +4, open file 23/16, mobility 13.
      {"1r5k/8/8/8/8/8/8/Q3K3 b - - 0 1", -17, -22, 60, 1, "queen mobility without enemy rook squares"},
      // Rd1 blocked by the defended Nd5, which c2 can still chase: +15/+5; the knight is
      // no outpost for the same reason and scores mobility only.
      {"7k/8/4p3/3n4/8/8/2P5/3R3K w - - 0 1", 16, 6, 0, 0, "defended minor on the file"},
      // Without a pawn to chase it the knight is an outpost and the rook gets +10 only.
      {"7k/8/4p3/3n4/8/8/7P/3R3K w - - 0 1", 7, -5, 0, 0, "defended minor outpost"},
      // Rh1 behind h2 with the king on e1 and two squares: 50 - 10, a quarter with the right.
      {"4k3/8/8/8/8/8/7P/4K2R w K - 0 1", -2, -4, 0, 0, "rook shut in, castling"},
      {"4k3/8/8/8/8/8/7P/4K2R w - - 0 1", -32, -34, 0, 0, "rook shut in"},
      // The long castle frees the Rh1 as well (a quarter of 40); Ra1 is not shut in by a
      // king on its right, and scores its zone +4 and three squares.
      {"4k3/8/8/8/8/8/P6P/R3K2R w Q - 0 1", 8, 5, 0, 0, "rook shut in, the other castle"},
      // Rh2 behind h3 beside the king on g2 (the rook's rank): 50 - 5, own zone +4, mobility 1.
      {"k7/8/8/8/8/7P/6KR/8 w - - 0 1", -39, -42, 0, 0, "rook shut in on the king's rank"},
      // Rh3 behind h4 with six squares is free enough: mobility only.
      {"k7/8/8/8/7P/2P4R/8/4K3 w - - 0 1", 12, 18, 0, 0, "rook behind its pawn, six squares"},
      // Rd7 with the king on the eighth: seventh rank +15/+40, open file into the zone.
      {"4k3/3R4/8/8/8/8/8/4K3 w - - 0 1", 80, 98, 30, 1, "rook on the seventh"},
      // Two rooks on the seventh against the king on the eighth: +10/+20 more each.
      {"4k3/RR6/8/8/8/8/8/4K3 w - - 0 1", 136, 212, 30, 1, "doubled on the seventh"},
      // Ra8 beside the king on the eighth: +5/+10, open file 23/16, mobility 11.
      {"R3k3/8/8/8/8/8/8/4K3 b - - 0 1", 50, 59, 30, 1, "rook on the eighth"},
      // Rd6 with a black pawn on the seventh: +5/+15; open file 23/16, own king zone +4,
      // mobility 13 (g6 is guarded).
      {"8/7p/3R4/8/k7/8/8/4K3 w - - 0 1", 58, 70, 0, 0, "rook on the sixth"},
      // Qe2 hit by f3 (-8/-12), sees the loose f3 and e8 (+5/+5), guards its king (+5/+2),
      // mobility 19.
      {"4k3/8/8/8/8/5p2/4Q3/4K3 b - - 0 1", 40, 33, 60, 1, "queen attacked by a pawn"},
      // Qc7 and Ra7 on the seventh against the king on the eighth.
      {"4k3/R1Q5/8/8/8/8/8/4K3 w - - 0 1", 123, 184, 60, 1, "queen and rook on the seventh"},
      // Ra5 reaches the king zone; kings two squares apart share zone squares, which
      // counts one more attacker for each side.
      {"8/8/4k3/R7/4K3/8/8/8 w - - 0 1", 55, 58, 30, 2, "kings' zones overlap"},
      // Qa6 reaches the wide zone only (weight without an attacker); it guards its own
      // king zone (+5/+2) and has 20 squares.
      {"7k/8/Q7/8/8/8/8/K7 w - - 0 1", 45, 42, 60, 0, "queen near the king"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const TPieceResult white = PieceTerms(c.fen);
    const TPieceResult black = PieceTerms(Mirrored(c.fen));
    EXPECT_EQ(white.mid, c.mid) << c.fen;
    EXPECT_EQ(white.end, c.end) << c.fen;
    EXPECT_EQ(white.info.AttackWeight[White], c.attackWeight) << c.fen;
    EXPECT_EQ(white.info.AttackerCount[White], c.attackers) << c.fen;
    EXPECT_EQ(black.mid, -white.mid) << Mirrored(c.fen);
    EXPECT_EQ(black.end, -white.end) << Mirrored(c.fen);
    EXPECT_EQ(black.info.AttackWeight[Black], c.attackWeight) << Mirrored(c.fen);
    EXPECT_EQ(black.info.AttackerCount[Black], c.attackers) << Mirrored(c.fen);
  }
}

// The squares a knight counts lie ahead of it only.
TEST(PieceTerms, KnightMobilityLooksForward) {
  // Nb1 reaches a3, c3 and d2, all ahead: 3 squares. On b8 nothing is ahead.
  const TPieceResult back = PieceTerms("4k3/8/8/8/8/8/8/1N5K w - - 0 1");
  const TPieceResult last = PieceTerms("1N2k3/8/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(back.mid, 18);
  EXPECT_EQ(back.end, 24);
  EXPECT_EQ(last.mid, 0);
  EXPECT_EQ(last.end, 0);
}

struct TThreatCase {
  const char* fen;
  i32 mid, end;
  i32 whiteThreats, blackThreats;
  const char* why;
};

// What the after-pieces step adds, with the threat counts the pieces left.
TEST(PieceTerms, ThreatsAndLooseMinors) {
  const TThreatCase cases[] = {
      // Nb6 hits a8 and c4 hits the Bd5: two threats (+15/+25); the bishop and the
      // knight are both undefended, which cancels.
      {"r3k3/8/1N6/3b4/2P5/8/8/4K3 w - - 0 1", 15, 25, 2, 0, "two threats"},
      // Two loose black knights pay once.
      {"4k3/8/2n1n3/8/8/8/8/4K3 w - - 0 1", 10, 5, 0, 0, "loose minors once"},
      // Knights guarding each other are not loose.
      {"4k3/8/4n3/8/3n4/8/8/4K3 w - - 0 1", 0, 0, 0, 0, "defended minors"},
      // One threat is not enough.
      {"r3k3/8/1N6/8/8/8/3P4/4K3 w - - 0 1", -10, -5, 1, 0, "single threat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (bool mirrored : {false, true}) {
      TBoard board;
      ASSERT_TRUE(SetPosition(mirrored ? Mirrored(c.fen) : std::string(c.fen), board));
      TEvalInfo info;
      PrepareEvalInfo(board, PawnTable[EvaluatePawns(board)].blocked, 0, 0, info);
      EvaluatePieces(board, info);
      const i32 mid = info.mid, end = info.end;
      EvaluateThreats(board, info);
      const i32 sign = mirrored ? -1 : 1;
      EXPECT_EQ(info.mid - mid, sign * c.mid) << mirrored;
      EXPECT_EQ(info.end - end, sign * c.end) << mirrored;
      EXPECT_EQ(info.ThreatCount[mirrored ? Black : White], c.whiteThreats) << mirrored;
      EXPECT_EQ(info.ThreatCount[mirrored ? White : Black], c.blackThreats) << mirrored;
    }
  }
}

}  // namespace
