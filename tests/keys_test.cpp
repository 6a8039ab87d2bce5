// Making and unmaking moves: incremental keys against recomputed ones, every
// field restored, and the special moves' bookkeeping.
#include <gtest/gtest.h>

#include "board_checks.h"
#include "core/tables.h"

namespace {

int Sq(const char* name) { return SquareFromText(name); }

Move Find(TBoard& b, const std::string& text) {
  for (Move m : LegalByFiltering(b))
    if (MoveToText(m) == text) return m;
  return 0;
}

// Random games from many starts: after each move the board is consistent
// and equals a fresh set-up from its own FEN; unmaking the whole game
// restores the start field by field.
TEST(MakeUnmake, RandomGamesKeepKeysAndRestoreEverything) {
  static TBoard b, start, fresh;
  TTestRandom rng{0x5EED};
  struct Played {
    Move move;
    TUndo undo;
  };
  std::vector<Played> game;
  int moves = 0;
  for (int round = 0; round < 60; round++) {
    const auto& starts = SampleStarts();
    ASSERT_TRUE(SetPosition(starts[size_t(round) % starts.size()], b));
    start = b;
    game.clear();
    for (int ply = 0; ply < 80; ply++) {
      const std::vector<Move> legal = LegalByFiltering(b);
      if (legal.empty()) break;
      Played p{legal[size_t(rng.Below(int(legal.size())))], {}};
      ASSERT_TRUE(PlayIfLegal(b, p.move, p.undo));
      game.push_back(p);
      moves++;
      ASSERT_TRUE(BoardConsistent(b)) << FenOf(b);
      ASSERT_EQ(b.HistoryCount, int(game.size()));
      ASSERT_TRUE(SetPosition(FenOf(b), fresh));
      ASSERT_EQ(fresh.Key, b.Key) << FenOf(b);
      ASSERT_EQ(fresh.PawnKey, b.PawnKey);
      ASSERT_EQ(fresh.MatKey, b.MatKey);
      ASSERT_EQ(fresh.InCheck, b.InCheck);
    }
    for (size_t i = game.size(); i-- > 0;) {
      UnmakeMove(b.SideToMove ^ 1, b, game[i].undo);
      ASSERT_TRUE(BoardConsistent(b));
    }
    ASSERT_TRUE(SameBoard(b, start)) << starts[size_t(round) % starts.size()];
  }
  EXPECT_GT(moves, 2000);
}

TEST(MakeUnmake, EnPassantTargetOnlyWhenCapturable) {
  static TBoard b;
  struct Case {
    const char* fen;
    const char* move;
    int ep;
  };
  const Case cases[] = {
      {StartFen, "e2e4", -1},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", 20},
      {"4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", "e2e4", 20},
      {"4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", "e2e4", -1},
      {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5", 43},
      {"4k3/3p4/8/8/4P3/8/8/4K3 b - - 0 1", "d7d5", -1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.fen, b)) << c.fen;
    TUndo undo;
    ASSERT_TRUE(PlayIfLegal(b, Find(b, c.move), undo)) << c.fen;
    EXPECT_EQ(b.EpSquare, c.ep) << c.fen;
    EXPECT_TRUE(BoardConsistent(b)) << c.fen;  // the target's key is in Key exactly when it is set
  }
}

TEST(MakeUnmake, SpecialMovesBookkeeping) {
  static TBoard b;
  TUndo undo;
  // En passant: the pawn behind the target goes, the piece count stays.
  ASSERT_TRUE(SetPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", b));
  ASSERT_TRUE(PlayIfLegal(b, Find(b, "e5d6"), undo));
  EXPECT_EQ(undo.Captured, -Pawn);
  EXPECT_EQ(undo.CapSq, Sq("d5"));
  EXPECT_EQ(b.Squares[Sq("d5")], 0);
  EXPECT_EQ(b.PieceCount[Black], 0);

  // Promotion with capture: one piece fewer for black, one more for white.
  ASSERT_TRUE(SetPosition("rn2k3/1P6/8/8/8/8/8/4K3 w - - 3 9", b));
  const u32 matBefore = b.MatKey;
  ASSERT_TRUE(PlayIfLegal(b, Find(b, "b7a8q"), undo));
  EXPECT_EQ(b.PieceCount[White], 1);
  EXPECT_EQ(b.PieceCount[Black], 1);
  EXPECT_EQ(b.Squares[Sq("a8")], Queen);
  EXPECT_EQ(b.MatKey, matBefore ^ ZobristMat[Pawn][1] ^ ZobristMat[Pawn][0] ^ ZobristMat[Queen][0] ^
                          ZobristMat[Queen][1] ^ ZobristMat[-Rook][1] ^ ZobristMat[-Rook][0]);
  EXPECT_EQ(b.Rule50, 0);

  // Castling moves the rook and clears both white rights.
  ASSERT_TRUE(SetPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9", b));
  ASSERT_TRUE(PlayIfLegal(b, Find(b, "e1g1"), undo));
  EXPECT_TRUE(undo.Castled);
  EXPECT_EQ(b.Squares[Sq("f1")], Rook);
  EXPECT_EQ(b.Squares[Sq("h1")], 0);
  EXPECT_EQ(b.KingSq[White], Sq("g1"));
  EXPECT_EQ(b.Castling, 12);
  EXPECT_EQ(b.Rule50, 6);

  // A rook leaving a1, or a capture landing on a8, clears one right each.
  struct Rights {
    const char* move;
    int castling;
  };
  for (const Rights& r : {Rights{"a1a2", 13}, Rights{"a1a8", 5}, Rights{"h1h8", 10}, Rights{"e1d1", 12}}) {
    ASSERT_TRUE(SetPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", b));
    ASSERT_TRUE(PlayIfLegal(b, Find(b, r.move), undo)) << r.move;
    EXPECT_EQ(b.Castling, r.castling) << r.move;
    EXPECT_TRUE(BoardConsistent(b)) << r.move;
  }

  // Chess960 castling, written as the king taking its own rook: king and
  // rook on their castling squares (any of them possibly a start square),
  // nothing captured, both rights of the side gone; unmaking restores all.
  struct Castle960 {
    const char* fen;
    const char* move;
    const char* king;
    const char* rook;
    int castling;
  };
  const Castle960 castlings[] = {
      {"1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w GBgb - 5 9", "e1b1", "c1", "d1", 12},
      {"1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w GBgb - 5 9", "e1g1", "g1", "f1", 12},  // onto the rook's square
      {"1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 b GBgb - 5 9", "e8b8", "c8", "d8", 3},
      {"4k3/8/8/8/8/8/8/6KR w H - 5 9", "g1h1", "g1", "f1", 0},  // the king stays
      {"4k3/8/8/8/8/8/8/2KR4 w D - 5 9", "c1d1", "g1", "f1", 0},  // the king passes its rook
  };
  static TBoard before;
  for (const Castle960& c : castlings) {
    ASSERT_TRUE(SetPosition(c.fen, b)) << c.fen;
    before = b;
    const int side = b.SideToMove;
    ASSERT_NE(Find(b, c.move), 0u) << c.fen << " " << c.move;
    ASSERT_TRUE(PlayIfLegal(b, Find(b, c.move), undo)) << c.fen << " " << c.move;
    EXPECT_TRUE(undo.Castled) << c.move;
    EXPECT_EQ(undo.Captured, 0) << c.move;
    EXPECT_EQ(b.KingSq[side], Sq(c.king)) << c.move;
    EXPECT_EQ(b.Squares[Sq(c.rook)], side == White ? Rook : -Rook) << c.move;
    EXPECT_EQ(PopCount(b.Occupied[side]), PopCount(before.Occupied[side])) << c.move;
    EXPECT_EQ(b.PieceCount[side], before.PieceCount[side]) << c.move;
    EXPECT_EQ(b.Castling, c.castling) << c.move;
    EXPECT_EQ(b.Rule50, 6);
    EXPECT_TRUE(BoardConsistent(b)) << c.move;
    UnmakeMove(side, b, undo);
    EXPECT_TRUE(SameBoard(b, before)) << c.move;
  }
  // A Chess960 right goes with its own rook's square, not with a corner.
  for (const Rights& r : {Rights{"b1b8", 5}, Rights{"b1a1", 13}, Rights{"g1h1", 14}, Rights{"e1f1", 12}}) {
    ASSERT_TRUE(SetPosition("1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w GBgb - 0 1", b));
    ASSERT_NE(Find(b, r.move), 0u) << r.move;
    ASSERT_TRUE(PlayIfLegal(b, Find(b, r.move), undo)) << r.move;
    EXPECT_EQ(b.Castling, r.castling) << r.move;
    EXPECT_TRUE(BoardConsistent(b)) << r.move;
  }

  // The fifty-move counter: up for a quiet piece move, 0 for pawn moves and captures.
  ASSERT_TRUE(SetPosition("4k3/8/8/3p4/4P3/8/8/4K1N1 w - - 17 30", b));
  ASSERT_TRUE(PlayIfLegal(b, Find(b, "g1f3"), undo));
  EXPECT_EQ(b.Rule50, 18);
  UnmakeMove(White, b, undo);
  EXPECT_EQ(b.Rule50, 17);
  ASSERT_TRUE(PlayIfLegal(b, Find(b, "e4d5"), undo));
  EXPECT_EQ(b.Rule50, 0);
  UnmakeMove(White, b, undo);
  ASSERT_TRUE(PlayIfLegal(b, Find(b, "e4e5"), undo));
  EXPECT_EQ(b.Rule50, 0);
}

}  // namespace
