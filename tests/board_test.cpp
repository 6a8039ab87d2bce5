// The position record, bit utilities, layouts, FEN set-up, move text and
// attack queries.
#include <gtest/gtest.h>

#include "board_checks.h"
#include "core/tables.h"

namespace {

// Index of a named square, a1 = 0 up to h8 = 63. A name that is not a square gives -1, which would
// be an invalid shift count or array index below, so callers must pass exact lower-case names.
int Sq(const char* name) { return SquareFromText(name); }

TEST(BitUtilities, CountsAndScans) {
  // The two ends of the word, where a scan that is off by one or runs the wrong way shows at once.
  const Bitboard a1h8 = SetMask[0] | SetMask[63];
  EXPECT_EQ(PopCount(0), 0);
  EXPECT_EQ(PopCount(~Bitboard(0)), 64);
  EXPECT_EQ(PopCount(a1h8), 2);
  EXPECT_EQ(LowestBit(SetMask[63]), 63);
  EXPECT_EQ(HighestBit(SetMask[0]), 0);
  EXPECT_EQ(LowestBit(a1h8), 0);
  EXPECT_EQ(HighestBit(a1h8), 63);
  // The seed must not be zero: the generator only shifts and xors its state, so it would stay at
  // zero and the loop would compare the same empty word a thousand times.
  TTestRandom rng{0x1234567};
  for (int i = 0; i < 1000; i++) {
    // Anding two draws leaves about a quarter of the bits set, which gives sparser words than a
    // single draw would.
    const u64 x = rng.Next() & rng.Next();
    EXPECT_EQ(PopCount(x), PopCountSlow(x));
    EXPECT_EQ(PopCount(x), __builtin_popcountll(x));
  }
  for (int v = 0; v < 256; v++) EXPECT_EQ(ByteBits[v], __builtin_popcount(unsigned(v)));
}

// Pins the bit number of chosen squares in each layout against hand-worked values; the next test
// checks the general rule that neighbours follow each other. Both are needed, since a layout could
// have correct runs and still place them at the wrong offset.
TEST(Layouts, ExamplesOfEachLayout) {
  struct Case {
    const char* square;
    int fileMajor, antiDiagonal, diagonal;
  };
  // File-major is file * 8 + rank, so g8 is 6 * 8 + 7 = 55. The anti-diagonal layout counts from
  // h8 = 0 to a1 = 63, and its long line a8-h1 fills bits 28 to 35. The diagonal layout counts
  // from a8 = 0 to h1 = 63, with a1-h8 on bits 28 to 35; the seven squares a2-g8 come just before,
  // on 21 to 27.
  const Case cases[] = {{"a1", 0, 63, 28}, {"h1", 56, 35, 63}, {"a8", 7, 28, 0}, {"h8", 63, 0, 35},
                        {"b1", 8, 62, 36}, {"a2", 1, 61, 21}, {"c1", 16, 60, 43}, {"b2", 9, 59, 29},
                        {"a3", 2, 58, 15}, {"d1", 24, 57, 49}, {"a7", 6, 36, 1},  {"b8", 15, 21, 2},
                        {"g8", 55, 1, 27}};
  for (const Case& c : cases) {
    const int s = Sq(c.square);
    EXPECT_EQ(SetMask[s], Bitboard(1) << s) << c.square;
    EXPECT_EQ(SetMask90[s], Bitboard(1) << c.fileMajor) << c.square;
    EXPECT_EQ(SetMaskA8H1[s], Bitboard(1) << c.antiDiagonal) << c.square;
    EXPECT_EQ(SetMaskA1H8[s], Bitboard(1) << c.diagonal) << c.square;
  }
}

// Each layout is a permutation in which the lines it serves are runs of
// consecutive bits, squares in increasing file (or rank) order.
TEST(Layouts, LinesAreConsecutiveRuns) {
  const Bitboard* layouts[3] = {SetMask90, SetMaskA8H1, SetMaskA1H8};
  for (const Bitboard* layout : layouts) {
    Bitboard all = 0;
    for (int s = 0; s < 64; s++) all |= layout[s];
    // With one bit for each of the 64 squares, the union can fill the word only if no two squares
    // share a bit. This is the permutation half of the claim.
    EXPECT_EQ(all, ~Bitboard(0));
  }
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      // The differences run from a to b, so each neighbouring pair is tested in one direction: up
      // a file, down-right on an anti-diagonal, up-right on a diagonal. For example a1 to b2 on
      // the diagonal layout is bit 28 to bit 29.
      const int df = FileOfSq(b) - FileOfSq(a), dr = RankOfSq(b) - RankOfSq(a);
      if (df == 0 && dr == 1) {
        EXPECT_EQ(LowestBit(SetMask90[b]), LowestBit(SetMask90[a]) + 1);
      }
      if (df == 1 && dr == -1) {
        EXPECT_EQ(LowestBit(SetMaskA8H1[b]), LowestBit(SetMaskA8H1[a]) + 1);
      }
      if (df == 1 && dr == 1) {
        EXPECT_EQ(LowestBit(SetMaskA1H8[b]), LowestBit(SetMaskA1H8[a]) + 1);
      }
    }
  }
}

TEST(BoardRecord, ClearAndPut) {
  static TBoard b;
  // Filling the record first makes the clearing visible: a field that ClearBoard forgot would
  // still hold its value from the start position.
  SetPosition(StartFen, b);
  ClearBoard(b);
  // Side, king squares and en-passant square use -1 for "none", because 0 is a real value for
  // them, such as the square a1.
  EXPECT_EQ(b.SideToMove, -1);
  EXPECT_EQ(b.KingSq[0], -1);
  EXPECT_EQ(b.KingSq[1], -1);
  EXPECT_EQ(b.EpSquare, -1);
  for (int p = -5; p <= 5; p++) EXPECT_EQ(b.PieceBB[p], 0u);
  for (Bitboard o : b.Occupied) EXPECT_EQ(o, 0u);
  // An or of several fields is zero only when each of them is zero, so one comparison covers them
  // all.
  EXPECT_EQ(b.Key | b.PawnKey | b.MatKey, 0u);
  EXPECT_EQ(b.Rule50 | b.HistoryCount | b.Castling | b.PieceCount[0] | b.PieceCount[1], 0);

  PutPiece(White, King, Sq("e1"), b);
  EXPECT_EQ(b.KingSq[White], 4);
  // A king is kept out of the piece bitboards. It is found through KingSq, Squares and the
  // occupancy words, so code that loops over PieceBB does not meet it.
  for (int p = -5; p <= 5; p++) EXPECT_EQ(b.PieceBB[p], 0u);
  EXPECT_EQ(b.Occupied[0], SetMask[4]);
  EXPECT_EQ(b.Squares[4], King);

  // Black pieces have negative codes, and PieceBB is indexed by the signed code. The king placed
  // before stays on the board, so the shared occupancy must now hold both pieces.
  PutPiece(Black, -Knight, Sq("g8"), b);
  const Bitboard g8 = Bitboard(1) << 62;
  EXPECT_EQ(b.PieceBB[-Knight], g8);
  EXPECT_EQ(b.Occupied[1], g8);
  EXPECT_EQ(b.Occupied[2], g8 | SetMask[4]);
#ifndef VEXAL_EXTRACTED_LINES
  // Entries 3 to 5 repeat the occupancy of both sides in the file-major, anti-diagonal and
  // diagonal layouts, where g8 is bit 55, 1 and 27. They are tested only in builds that keep these
  // layouts.
  EXPECT_EQ(b.Occupied[3], (Bitboard(1) << 55) | SetMask90[4]);
  EXPECT_EQ(b.Occupied[4], (Bitboard(1) << 1) | SetMaskA8H1[4]);
  EXPECT_EQ(b.Occupied[5], (Bitboard(1) << 27) | SetMaskA1H8[4]);
#endif
  EXPECT_EQ(b.Squares[62], -Knight);
}

TEST(SetPositionReader, ShortTextsGiveTheStartPosition) {
  static TBoard b;
  for (const char* text : {"", "startpos", "123456789"}) {
    // Another position is loaded before each text, so a reader that accepted the text but left the
    // board alone would fail the comparison.
    ASSERT_TRUE(SetPosition("8/8/8/8/8/8/8/K6k w - - 0 1", b));
    ASSERT_TRUE(SetPosition(text, b));
    EXPECT_EQ(FenOf(b), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1") << text;
    // The rights are bits: 1 white short, 2 white long, 4 black short, 8 black long; 15 is all
    // four.
    EXPECT_EQ(b.Castling, 15);
    EXPECT_EQ(b.EpSquare, -1);
    // PieceCount leaves out king and pawns: two rooks, two knights, two bishops and a queen make
    // 7.
    EXPECT_EQ(b.PieceCount[0], 7);
    EXPECT_EQ(b.PieceCount[1], 7);
    EXPECT_FALSE(b.InCheck);
    EXPECT_EQ(b.HistoryCount, 0);
    EXPECT_TRUE(BoardConsistent(b));
  }
}

TEST(SetPositionReader, FieldsAndKeys) {
  static TBoard b, w;
  ASSERT_TRUE(SetPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", b));
  EXPECT_EQ(b.EpSquare, 20);
  EXPECT_EQ(b.SideToMove, Black);
  EXPECT_TRUE(BoardConsistent(b));
  ASSERT_TRUE(SetPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", w));
  // The two positions differ in the side to move and the en-passant square only, so their keys
  // differ by exactly those two words. The en-passant square e3 (20) is hashed with row 0 of the
  // piece table, the row of the empty square, and it counts although no black pawn can take there.
  EXPECT_EQ(b.Key, w.Key ^ SideKey ^ ZobristPiece[0][20]);

  ASSERT_TRUE(SetPosition("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", w));
  EXPECT_EQ(w.Castling, 0);
  EXPECT_EQ(w.Key, ComputeKey(w));
  ASSERT_TRUE(SetPosition("r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", b));
  // K is bit 1 and q is bit 8, together 9.
  EXPECT_EQ(b.Castling, 9);
  // The word for "no rights" is xored into a key as well, so a change of rights must take out the
  // old word and put in the new one. The pawn and material keys do not depend on the rights.
  EXPECT_EQ(b.Key ^ w.Key, ZobristCastle[9] ^ ZobristCastle[0]);
  EXPECT_EQ(b.PawnKey, w.PawnKey);
  EXPECT_EQ(b.MatKey, w.MatKey);
}

TEST(SetPositionReader, TolerantCases) {
  struct Case {
    const char* fen;
    int side, castling, ep, rule50;
  };
  // The counter is read up to the first non-digit and for three digits at most: "5x" gives 5 and
  // "1234" gives 123, while 300 is taken whole. Missing fields take their defaults, and runs of
  // blanks or tabs separate fields like one space. In "zKQ?kq" the unknown letters are skipped,
  // and k and q are then dropped for want of black rooks, which leaves 1 + 2 = 3.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 12 40", White, 0, -1, 12},
      {"4k3/8/8/8/8/8/8/4K3 b - - 100 99", Black, 0, -1, 100},
      {"4k3/8/8/8/8/8/8/4K3 w - - 1234 1", White, 0, -1, 123},
      {"4k3/8/8/8/8/8/8/4K3 w - - 5x 1", White, 0, -1, 5},
      {"4k3/8/8/8/8/8/8/4K3 w", White, 0, -1, 0},
      {"4k3/8/8/8/8/8/8/4K3   w - - 3", White, 0, -1, 3},
      {"4k3/8/8/8/8/8/8/4K3\tb\t-\t-\t4", Black, 0, -1, 4},
      {"4k3/8/8/8/8/8/8/R3K2R w zKQ?kq - 9", White, 3, -1, 9},
      {"4k3/8/8/8/8/8/8/4K3 w - - 300 1", White, 0, -1, 300},
  };
  static TBoard b;
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.fen, b)) << c.fen;
    EXPECT_EQ(b.KingSq[White], 4) << c.fen;
    EXPECT_EQ(b.KingSq[Black], 60) << c.fen;
    EXPECT_EQ(b.SideToMove, c.side) << c.fen;
    EXPECT_EQ(b.Castling, c.castling) << c.fen;
    EXPECT_EQ(b.EpSquare, c.ep) << c.fen;
    EXPECT_EQ(b.Rule50, c.rule50) << c.fen;
    EXPECT_TRUE(BoardConsistent(b)) << c.fen;
  }
}

TEST(SetPositionReader, ImplausibleCastlingAndEnPassantAreDropped) {
  struct Case {
    const char* fen;
    int castling, ep;
  };
  // An en-passant square is kept when the enemy pawn stands in front of it and both the square
  // itself and the pawn's start square are empty. With white to move, d6 (43) needs a black pawn
  // on d5 and nothing on d6 or d7; for black, e3 is square 20.
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15, -1},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", 1 | 8, -1},
      {"r3k2r/8/8/8/8/8/4K3/R6R w KQkq - 0 1", 4 | 8, -1},  // king off its first rank
      {"4k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1 | 2 | 4, -1},
      // A king beside e1 or a rook beside the corner is a Chess960 set-up:
      // the standard letters name the outermost rooks of each wing.
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", 15, -1},
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15, -1},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 0, 43},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - e6 0 1", 0, -1},  // no pawn in front
      {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", 0, -1},  // wrong rank for the side
      {"4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1", 0, -1},  // start square occupied
      {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", 0, -1},  // target occupied
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", 0, 20},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", 0, 20},  // nobody can take: kept all the same
  };
  static TBoard b;
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.fen, b)) << c.fen;
    EXPECT_EQ(b.Castling, c.castling) << c.fen;
    EXPECT_EQ(b.EpSquare, c.ep) << c.fen;
    EXPECT_TRUE(BoardConsistent(b)) << c.fen;
  }
}

// The castling field in its three forms and the rights that survive the
// placement: each right's castling, as its move text, by side and wing.
TEST(SetPositionReader, CastlingFieldForms) {
  struct Case {
    const char* fen;
    // Passed on to SetPosition. It turns on the Chess960 form, so that even the castling of an
    // ordinary set-up is written king onto rook, e1h1 instead of e1g1.
    bool kingTakesRook;
    int castling;
    // Expected Chess960 flag. In these rows it is set by request, by a surviving castling whose
    // king or rook is off its usual square, or by a file letter that picks an inner rook. HAha on
    // the usual squares leaves it clear.
    bool chess960;
    const char* moves[4];  // white short, white long, black short, black long; "" without the right
  };
  // The form of the text is decided for each castling, not for the whole board. In the CKck row
  // the rook on c1 gives e1c1, king onto rook, while the rook on h1 still gives the ordinary e1g1.
  // In the KF row e1g1 is again king onto rook, as the rook stands on g1.
  const Case cases[] = {
      {StartFen, false, 15, false, {"e1g1", "e1c1", "e8g8", "e8c8"}},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", false, 15, false, {"e1g1", "e1c1", "e8g8", "e8c8"}},
      {StartFen, true, 15, true, {"e1h1", "e1a1", "e8h8", "e8a8"}},
      {"nrbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/NRBKQBNR w KQkq - 0 1", false, 15, true, {"d1h1", "d1b1", "d8h8", "d8b8"}},
      {"nrbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/NRBKQBNR w HBhb - 0 1", false, 15, true, {"d1h1", "d1b1", "d8h8", "d8b8"}},
      // X-FEN: a file letter for an inner rook, the standard letter for the outer one.
      {"r1r1k2r/8/8/8/8/8/8/R1R1K2R w CKck - 0 1", false, 15, true, {"e1g1", "e1c1", "e8g8", "e8c8"}},
      {"r1r1k2r/8/8/8/8/8/8/R1R1K2R w KQkq - 0 1", false, 15, false, {"e1g1", "e1c1", "e8g8", "e8c8"}},
      // K names g1 and F names f1 for the same wing: the outer one castles.
      {"4k3/8/8/8/8/8/8/4KRR1 w KF - 0 1", false, 1, true, {"e1g1", "", "", ""}},
      // Dropped: a file letter on no rook or on the king's file, rooks of the
      // wrong side, a right of a side whose king is off its first rank.
      {"1r2k3/8/8/8/8/8/8/1N2K2R w BHbe - 0 1", false, 9, true, {"e1g1", "", "", "e8b8"}},
      {"r3k3/8/8/8/8/8/8/R3K2R b ah - 0 1", false, 8, false, {"", "", "", "e8c8"}},
      {"4k3/8/8/4r3/4K3/8/8/R6R w KQAH - 0 1", false, 0, false, {"", "", "", ""}},
      // A lower-case file letter and an en-passant square side by side.
      {"1r2k2r/8/8/8/3pP3/8/8/4K3 b hb e3 0 1", false, 12, true, {"", "", "e8g8", "e8b8"}},
  };
  static TBoard b;
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.fen, b, c.kingTakesRook)) << c.fen;
    EXPECT_EQ(b.Castling, c.castling) << c.fen;
    EXPECT_EQ(b.Chess960, c.chess960) << c.fen;
    for (int i = 0; i < 4; i++) {
      if (*c.moves[i]) {
        // CastleMoves is indexed by side, then by wing with short first, so entry i belongs to
        // right bit 1 << i. Entries without the right are not looked at; the comparison of the
        // mask covers them.
        EXPECT_EQ(MoveToText(b.CastleMoves[i / 2][i % 2]), c.moves[i]) << c.fen << " " << i;
      }
    }
    EXPECT_TRUE(BoardConsistent(b)) << c.fen;
  }
  // Repeats the last row because the table has no en-passant column: the letter b of the castling
  // field must not be taken for part of the square e3.
  ASSERT_TRUE(SetPosition("1r2k2r/8/8/8/3pP3/8/8/4K3 b hb e3 0 1", b));
  EXPECT_EQ(b.EpSquare, Sq("e3"));
}

// Only what the engine cannot search is refused, each with its reason; the
// board then keeps its previous position.
TEST(SetPositionReader, RefusesOnlyWhatCannotBeSearched) {
  struct Case {
    const char* fen;
    const char* refusal;  // nullptr when accepted
  };
  const char* const placement = "the placement is not eight ranks of eight squares";
  const char* const side = "the side to move is not w or b";
  // Piece limits are per kind, not per total of promotions: 7 + 1 + 3 = 11 knights are refused, 7
  // + 3 = 10 accepted, and likewise ten queens for each side. Nine pawns pass for the same reason.
  const Case cases[] = {
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", "black has 0 kings, not one"},
      {"4k3/8/8/8/8/8/8/8 w - - 0 1", "white has 0 kings, not one"},
      {"4k3/8/8/8/8/8/8/4K2K w - - 0 1", "white has 2 kings, not one"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on the first or the last rank"},
      {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn stands on the first or the last rank"},
      {"4k3/pppppppp/ppp5/8/8/8/8/4K3 w - - 0 1", "black has 11 pawns, more than 10 of one kind"},
      {"NNNNkNNN/N7/8/8/8/8/8/NNNK4 w - - 0 1", "white has 11 knights, more than 10 of one kind"},
      {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "the side not to move (white) is in check"},
      {"4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", "the side not to move (black) is in check"},
      {"n3k3/7NN/8/8/8/8/8/4K3 w - - 0 1", placement},   // a rank of nine squares
      {"4k3/7NN/8/8/8/8/8/4K3 w - - 0 1", placement},
      {"4k2n1N/8/8/8/8/8/8/4K3 w - - 0 1", placement},
      {"4k2/8/8/8/8/8/8/4K3 w - - 0 1", placement},       // a rank of seven
      {"4k3/8/8/8/8/8/4K3 w - - 0 1", placement},         // seven ranks
      {"4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", placement},     // nine
      {"4k3 / 8/8/8/8/8/8/4K3 b - - 0 1", placement},     // blanks inside
      {"4k3/8/8/8/8/8/8/4K39 w - - 0 1", placement},
      {"4k3/8/8/8/8/8/8/4K2X w - - 0 1", placement},
      {"4k3/8/8/8/8/8/8/4K3 x KQkq - 7", side},
      {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", side},
      {"4k3/8/8/8/8/8/8/4K3", side},
      // Accepted, however unlikely in a game.
      {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", nullptr},   // nine pawns
      {"4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - - 0 1", nullptr},  // a second queen with every pawn left
      {"NNNNkNNN/8/8/8/8/8/8/NNNK4 w - - 0 1", nullptr},    // ten knights
      {"qqqqkqqq/qqq5/8/8/8/8/QQQ5/QQQQKQQQ w - - 0 1", nullptr},  // ten queens a side
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", nullptr},          // the side to move may be in check
  };
  static TBoard b, before;
  for (const Case& c : cases) {
    // Reloaded for each case, with rights, an en-passant square and a counter of 7 all set, so
    // that a refused text which had cleared or overwritten any of them would show in the
    // comparison.
    ASSERT_TRUE(SetPosition("r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 7 1", b));
    before = b;
    std::string refusal;
    // The reader must return true exactly for the rows without a reason. The third argument has to
    // be spelled out to reach the one that receives the reason.
    EXPECT_EQ(SetPosition(c.fen, b, false, &refusal), c.refusal == nullptr) << c.fen;
    if (c.refusal == nullptr) {
      EXPECT_TRUE(BoardConsistent(b)) << c.fen;
    } else {
      EXPECT_EQ(refusal, c.refusal) << c.fen;
      EXPECT_TRUE(SameBoard(b, before)) << c.fen;
    }
  }
}

TEST(MoveText, ToAndFromText) {
  // A move word holds the from-square in bits 0 to 5, the to-square in bits 6 to 11 and the
  // promotion above them. Here e2 is 12 and e4 is 28, and 28 * 64 + 12 = 1804.
  EXPECT_EQ(MoveToText(1804), "e2e4");
  // 56 * 64 + 48 = 3632 for a7a8, plus 0x5000 (20480) for the queen, makes 24112.
  EXPECT_EQ(MoveToText(24112), "a7a8q");
  EXPECT_EQ(MoveToText(MakeMoveWord(Sq("b7"), Sq("a8"), CaptureFlag | 0x2000)), "b7a8n");
  EXPECT_EQ(MoveToText(MakeMoveWord(Sq("b2"), Sq("b1"), 0x3000)), "b2b1b");
  EXPECT_EQ(MoveToText(MakeMoveWord(Sq("b2"), Sq("b1"), 0x4000)), "b2b1r");
  // 0x6000 names no promotion piece, so no letter is written. The codes that give one run from
  // 0x2000 for a knight to 0x5000 for a queen.
  EXPECT_EQ(MoveToText(MakeMoveWord(Sq("b2"), Sq("b1"), 0x6000)), "b2b1");
  EXPECT_EQ(MoveToText(0), "a1a1");
  for (int s = 0; s < 64; s++) EXPECT_EQ(SquareFromText(SquareName[s]), s);
  for (const char* bad : {"A1", "i1", "a9", "a0", "a", "", "a1 "}) EXPECT_EQ(SquareFromText(bad), -1) << bad;

  static TBoard b;
  ASSERT_TRUE(SetPosition("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1", b));
  // Castling carries no flag of its own: it is the king's plain step from 4 to 6, and 6 * 64 + 4 =
  // 388.
  EXPECT_EQ(TextToMove("e1g1", b), 388u);
  // The target square is empty; the capture flag comes from the board's en-passant square. The
  // same text on the board without that square, further down, gives a plain move.
  EXPECT_EQ(TextToMove("e5d6", b), MakeMoveWord(Sq("e5"), Sq("d6"), CaptureFlag));
  EXPECT_EQ(TextToMove("a1a8", b), MakeMoveWord(0, 56, CaptureFlag));
  EXPECT_EQ(TextToMove("b7b8q", b), MakeMoveWord(Sq("b7"), Sq("b8"), 0x5000));
  EXPECT_EQ(TextToMove("b7a8n", b), MakeMoveWord(Sq("b7"), Sq("a8"), CaptureFlag | 0x2000));
  // A promotion suffix that is not one lower-case letter is ignored rather than refused, so the
  // result is the bare move without a piece. Callers cannot take a non-zero word as proof that the
  // move is legal.
  EXPECT_EQ(TextToMove("b7b8Q", b), MakeMoveWord(Sq("b7"), Sq("b8")));
  EXPECT_EQ(TextToMove("b7b8qq", b), MakeMoveWord(Sq("b7"), Sq("b8")));
  ASSERT_TRUE(SetPosition("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq - 0 1", b));
  EXPECT_EQ(TextToMove("e5d6", b), MakeMoveWord(Sq("e5"), Sq("d6")));
  // The king onto its own rook is castling, never a capture.
  ASSERT_TRUE(SetPosition("4k3/8/8/8/8/8/8/4KR1r w F - 0 1", b));
  EXPECT_EQ(TextToMove("e1f1", b), MakeMoveWord(Sq("e1"), Sq("f1")));
  EXPECT_EQ(TextToMove("f1h1", b), MakeMoveWord(Sq("f1"), Sq("h1"), CaptureFlag));
  // Text that does not begin with two valid squares gives 0, the word that stands for "no move"
  // here.
  for (const char* bad : {"", "e2", "e2e", "e2e9", "z2e4", "E2E4", "e2-e4"}) EXPECT_EQ(TextToMove(bad, b), 0u) << bad;
}

// The first argument is the attacking side, not the side whose square is asked about. Legality
// checks depend on this when they ask whether the opponent attacks a king.
TEST(AttackQueries, IsAttacked) {
  static TBoard b;
  ASSERT_TRUE(SetPosition(StartFen, b));
  // Squares 16 to 23 are the third rank, which white's pawns cover completely from the start
  // position.
  for (int s = 16; s < 24; s++) {
    EXPECT_TRUE(IsAttacked(White, s, b)) << s;
    EXPECT_FALSE(IsAttacked(Black, s, b)) << s;
  }
  EXPECT_FALSE(IsAttacked(White, Sq("e4"), b));
  EXPECT_FALSE(IsAttacked(Black, Sq("e4"), b));

  ASSERT_TRUE(SetPosition("7k/8/8/8/4P3/8/8/R3K3 w - - 0 1", b));
  EXPECT_TRUE(IsAttacked(White, Sq("d5"), b));
  EXPECT_TRUE(IsAttacked(White, Sq("f5"), b));
  // A pawn attacks only diagonally forward, so the square it could step to does not count.
  EXPECT_FALSE(IsAttacked(White, Sq("e5"), b));
  EXPECT_TRUE(IsAttacked(White, Sq("a8"), b));
  EXPECT_TRUE(IsAttacked(White, Sq("f2"), b));  // the king's neighbour
  EXPECT_TRUE(IsAttacked(Black, Sq("g7"), b));
  // A piece of either colour stops the rook: first a black pawn on a3, then a white knight on a7,
  // right beside the target.
  for (const char* blocker : {"7k/8/8/8/4P3/p7/8/R3K3 w - - 0 1", "7k/N7/8/8/4P3/8/8/R3K3 w - - 0 1"}) {
    ASSERT_TRUE(SetPosition(blocker, b));
    EXPECT_FALSE(IsAttacked(White, Sq("a8"), b)) << blocker;
  }
  ASSERT_TRUE(SetPosition("7k/8/8/3Q4/8/8/8/K7 w - - 0 1", b));
  for (const char* s : {"d8", "a5", "h1", "a8", "g2"}) EXPECT_TRUE(IsAttacked(White, Sq(s), b)) << s;
  // e7 is a knight's jump away from d5, so neither the rook lines nor the diagonals of the queen
  // reach it.
  EXPECT_FALSE(IsAttacked(White, Sq("e7"), b));
}

TEST(AttackQueries, CheckersAndMoveAttacks) {
  static TBoard b;
  ASSERT_TRUE(SetPosition("4k3/8/3N4/8/8/8/8/K3R3 b - - 0 1", b));
  // The side named is the one whose king is in check, the reverse of IsAttacked. Both givers of
  // the double check must be in the result: the knight on d6 and the rook on the open e-file.
  EXPECT_EQ(Checkers(Black, b), SetMask[Sq("d6")] | SetMask[Sq("e1")]);
  EXPECT_EQ(Checkers(White, b), 0u);
  ASSERT_TRUE(SetPosition("4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", b));
  // A black pawn attacks downwards, so the one on d2 checks the king on e1.
  EXPECT_EQ(Checkers(White, b), SetMask[Sq("d2")]);

  ASSERT_TRUE(SetPosition(StartFen, b));
  const Move g1f3 = MakeMoveWord(Sq("g1"), Sq("f3"));
  // Asks what the moved piece would attack from its destination, without making the move: a knight
  // on f3 reaches e5 but not e4.
  EXPECT_TRUE(MoveAttacks(g1f3, Sq("e5"), b));
  EXPECT_FALSE(MoveAttacks(g1f3, Sq("e4"), b));
  EXPECT_FALSE(MoveAttacks(MakeMoveWord(Sq("g8"), Sq("f6")), Sq("e4"), b));  // not the side to move
  EXPECT_FALSE(MoveAttacks(MakeMoveWord(Sq("e4"), Sq("e5")), Sq("d6"), b));  // empty from-square
  EXPECT_TRUE(MoveAttacks(MakeMoveWord(Sq("e2"), Sq("e4")), Sq("d5"), b));
  ASSERT_TRUE(SetPosition("4k3/8/8/8/8/8/3R4/K7 w - - 0 1", b));
  // The occupancy is that from before the move, so the rook's own from-square d2 still blocks the
  // file behind it and d1 is not reached. Ahead of it, d8 is reached over empty squares.
  EXPECT_FALSE(MoveAttacks(MakeMoveWord(Sq("d2"), Sq("d5")), Sq("d1"), b));
  EXPECT_TRUE(MoveAttacks(MakeMoveWord(Sq("d2"), Sq("d5")), Sq("d8"), b));
  EXPECT_TRUE(MoveAttacks(MakeMoveWord(Sq("a1"), Sq("b1")), Sq("c2"), b));
}

}  // namespace
