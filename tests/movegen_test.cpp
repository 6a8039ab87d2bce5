// The four generators: their fixed order, their content against the full
// generator, castling conditions, and evasions as exactly the legal moves.
#include <gtest/gtest.h>

#include "board_checks.h"
#include "core/tables.h"

namespace {

using Texts_t = std::vector<std::string>;

Texts_t Generated(TBoard& b, int which) {
  TMoveList list;
  TCheckInfo ci;
  FillCheckInfo(b, ci);
  switch (which) {
    case 0: GenerateAll(b, list); break;
    case 1: GenerateCaptures(b, list); break;
    case 2: GenerateCapturesChecks(b, list, ci); break;
    default: GenerateEvasions(b, list, ci); break;
  }
  return Texts(ListOf(list));
}

Move Find(TBoard& b, const std::string& text) {
  TMoveList list;
  GenerateAll(b, list);
  for (Move m : ListOf(list))
    if (MoveToText(m) == text) return m;
  return 0;
}

TEST(GeneratorOrder, StartPosition) {
  static TBoard b;
  SetPosition(StartFen, b);
  const Texts_t expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3",
                            "g2g3", "h2h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4"};
  EXPECT_EQ(Generated(b, 0), expected);
  EXPECT_TRUE(Generated(b, 1).empty());
  EXPECT_TRUE(Generated(b, 2).empty());
}

TEST(GeneratorOrder, PiecesThenPawnsThenSpecialMoves) {
  static TBoard b;
  // Black to move: pieces by kind and square, king, pushes, double pushes,
  // captures towards a then h, en passant, castling.
  ASSERT_TRUE(SetPosition("r3k3/6p1/8/8/1pP5/8/8/4K1N1 b q c3 0 1", b));
  const Texts_t expected = {"a8a1", "a8a2", "a8a3", "a8a4", "a8a5", "a8a6", "a8a7", "a8b8", "a8c8", "a8d8",
                            "e8d7", "e8e7", "e8f7", "e8d8", "e8f8", "b4b3", "g7g6", "g7g5", "b4c3", "e8c8"};
  EXPECT_EQ(Generated(b, 0), expected);
  EXPECT_EQ(Generated(b, 1), Texts_t({"b4c3"}));
}

TEST(GeneratorOrder, PromotionsAndCaptureFlags) {
  static TBoard b;
  ASSERT_TRUE(SetPosition("k6r/6P1/8/8/8/8/8/K7 w - - 0 1", b));
  TMoveList list;
  GenerateAll(b, list);
  const std::vector<Move> moves = ListOf(list);
  const Texts_t texts = Texts(moves);
  const Texts_t tail(texts.end() - 8, texts.end());
  EXPECT_EQ(tail, Texts_t({"g7g8q", "g7g8n", "g7g8r", "g7g8b", "g7h8q", "g7h8n", "g7h8r", "g7h8b"}));
  for (size_t i = moves.size() - 8; i < moves.size(); i++)
    EXPECT_EQ(IsCapture(moves[i]), i >= moves.size() - 4) << texts[i];
  EXPECT_EQ(Generated(b, 1), Texts_t({"g7g8q", "g7g8n", "g7g8r", "g7g8b", "g7h8q", "g7h8n", "g7h8r", "g7h8b"}));

  // After a black double step beside it, the white pawn takes en passant
  // with the capture flag onto an empty square.
  for (const char* fen : {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", "4k3/4p3/8/5P2/8/8/8/4K3 b - - 0 1"}) {
    ASSERT_TRUE(SetPosition(fen, b));
    TUndo undo;
    ASSERT_TRUE(PlayIfLegal(b, Find(b, "e7e5"), undo));
    EXPECT_EQ(b.EpSquare, 44) << fen;
    const std::string take = std::string(SquareName[LowestBit(b.PieceBB[Pawn])]) + "e6";
    const Move m = Find(b, take);
    ASSERT_NE(m, 0u) << fen;
    EXPECT_TRUE(IsCapture(m));
  }
}

TEST(Castling, ConditionsOfEachWing) {
  struct Case {
    const char* fen;
    Texts_t castlings;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {"e8g8", "e8c8"}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1", {"e1c1"}},
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", {"e1g1"}},         // b1 occupied
      {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", {"e1c1"}},         // f1 occupied
      {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", {"e1c1"}},         // g1 occupied
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}},
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", {"e1c1"}},        // f1 attacked
      {"r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1", {"e1g1"}},        // d1 attacked
      {"r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}},  // only g1 attacked
      {"r3k2r/8/8/8/8/8/2r5/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}},  // only c1 attacked
      {"r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}},  // b1 attacked does not matter
      {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1", {}},              // in check
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQ - 0 1", {}},
  };
  static TBoard b;
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.fen, b)) << c.fen;
    Texts_t found;
    for (const std::string& t : Generated(b, 0))
      if (t == "e1g1" || t == "e1c1" || t == "e8g8" || t == "e8c8") found.push_back(t);
    EXPECT_EQ(found, c.castlings) << c.fen;
  }
}

// Chess960 castling: written as the king taking its rook, generated only
// when legal, and tested with the castling rook off the board.
TEST(Castling, Chess960ConditionsOfEachWing) {
  struct Case {
    const char* fen;
    bool kingTakesRook;
    Texts_t castlings;
  };
  const Case cases[] = {
      {"1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w GBgb - 0 1", false, {"e1g1", "e1b1"}},  // the king onto g1, its rook's square
      {"1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 b GBgb - 0 1", false, {"e8g8", "e8b8"}},
      {"1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w Bb - 0 1", false, {"e1b1"}},
      {"1r2k1r1/1p6/8/8/8/8/1P6/1R2K1R1 w GBgb - 0 1", false, {"e1b1"}},  // into the g8 rook's file
      {"1r2k1r1/1p4p1/8/8/8/8/1P4P1/1RN1K1R1 w GBgb - 0 1", false, {"e1g1"}},  // c1, the king's square, taken
      {"1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R1NK1R1 w GBgb - 0 1", false, {"e1g1"}},  // d1, the rook's square, taken
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", false, {"g1h1"}},                  // the king on its destination
      {"4k3/8/8/8/8/8/8/5RKR w HF - 0 1", false, {"g1f1"}},                // f1 taken for the short one
      {"4k3/8/8/8/8/8/8/RK1N4 w A - 0 1", false, {}},                      // the rook's destination occupied
      {"4k3/8/8/8/1b6/8/8/1K5R w H - 0 1", false, {}},                     // through check on e1
      {"4k3/8/8/8/8/7n/8/1K5R w H - 0 1", false, {}},                      // into check on g1
      {"5r1k/7p/8/8/8/8/8/6KR w H - 0 1", false, {"g1h1"}},                 // only the rook's square attacked
      {"4k3/8/8/8/8/8/8/1RK5 w B - 0 1", false, {"c1b1"}},
      {"4k3/8/8/8/8/8/8/rRK5 w B - 0 1", false, {}},  // the rook a1 reaches c1 once b1 is empty
      {"4k3/8/8/8/8/8/8/qRK5 w B - 0 1", false, {}},
      {"1r2k1r1/1p4p1/8/8/8/8/1P2r1P1/1R2K1R1 w GB - 0 1", false, {}},             // in check
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, {"e1h1", "e1a1"}},    // the protocol's Chess960 mode
      {"r3k2r/8/8/8/8/8/6r1/R3K2R w KQkq - 0 1", true, {"e1a1"}},         // ... in which g1 is tested too
  };
  static TBoard b;
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.fen, b, c.kingTakesRook)) << c.fen;
    const int own = b.SideToMove == White ? 1 : -1;
    Texts_t found;
    TMoveList list;
    GenerateAll(b, list);
    for (int i = 1; i <= list.Count; i++) {
      const Move m = list.Moves[i];
      if (MoveFrom(m) != b.KingSq[b.SideToMove] || b.Squares[MoveTo(m)] != own * Rook) continue;
      EXPECT_TRUE(IsQuiet(m)) << c.fen;  // a castling, never a capture of the own rook
      found.push_back(MoveToText(m));
    }
    EXPECT_EQ(found, c.castlings) << c.fen;
  }
}

TEST(Evasions, Examples) {
  struct Case {
    const char* fen;
    Texts_t evasions;
  };
  const Case cases[] = {
      // Capture of the checker on the promotion rank, then interpositions
      // whose under-promotions come bishop before rook.
      {"K6r/4P1P1/8/8/8/8/8/7k w - - 0 1",
       {"a8a7", "a8b7", "g7h8q", "g7h8n", "g7h8r", "g7h8b", "e7e8q", "e7e8n", "e7e8b", "e7e8r", "g7g8q", "g7g8n",
        "g7g8b", "g7g8r"}},
      // Double check: king moves only.
      {"4k3/8/3N4/8/8/8/8/K3R3 b - - 0 1", {"e8d7", "e8d8", "e8f8"}},
      // A rook check along the rank: the king cannot step back along it.
      {"8/8/8/8/r3K3/8/8/k7 w - - 0 1", {"e4d3", "e4e3", "e4f3", "e4d5", "e4e5", "e4f5"}},
      // The pinned knight may not interpose on c3.
      {"k3r3/8/8/8/1b6/8/4N3/4K3 w - - 0 1", {"e1d1", "e1f1", "e1f2"}},
      // The checking pawn taken en passant.
      {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", {"c5b4", "c5c4", "c5d4", "c5b5", "c5d5", "c5b6", "c5c6", "c5d6", "e4d3"}},
      // ... except where removing both pawns opens a diagonal on the king.
      {"4k3/1b6/8/3pP3/4K3/8/8/8 w - d6 0 1", {"e4d3", "e4e3", "e4f3", "e4d4", "e4f4", "e4f5"}},
  };
  static TBoard b;
  for (const Case& c : cases) {
    ASSERT_TRUE(SetPosition(c.fen, b)) << c.fen;
    ASSERT_TRUE(b.InCheck) << c.fen;
    EXPECT_EQ(Generated(b, 3), c.evasions) << c.fen;
    EXPECT_EQ(Sorted(LegalByFiltering(b)).size(), c.evasions.size()) << c.fen;
  }
}

// Visits positions in check: every checking move out of sampled positions.
template <typename Visit>
void ForCheckPositions(TBoard& b, int samples, Visit visit) {
  ForSampledPositions(b, samples, 2024, [&](TBoard& pos) {
    for (Move m : LegalByFiltering(pos)) {
      TUndo undo;
      PlayIfLegal(pos, m, undo);
      if (pos.InCheck) visit(pos);
      UnmakeMove(pos.SideToMove ^ 1, pos, undo);
    }
  });
}

TEST(Evasions, AreExactlyTheLegalMoves) {
  static TBoard b, before;
  int checks = 0;
  ForCheckPositions(b, 600, [&](TBoard& pos) {
    checks++;
    before = pos;
    TMoveList list;
    TCheckInfo ci;
    FillCheckInfo(pos, ci);
    GenerateEvasions(pos, list, ci);
    ASSERT_TRUE(SameBoard(pos, before));
    ASSERT_EQ(Sorted(ListOf(list)), Sorted(LegalByFiltering(pos))) << FenOf(pos);
  });
  EXPECT_GT(checks, 300);
}

TEST(Captures, AreTheCapturesAndPromotionsOfTheFullList) {
  static TBoard b;
  ForSampledPositions(b, 600, 99, [](TBoard& pos) {
    TMoveList all, captures;
    GenerateAll(pos, all);
    GenerateCaptures(pos, captures);
    std::vector<Move> expected;
    for (Move m : ListOf(all))
      if (!IsQuiet(m)) expected.push_back(m);
    ASSERT_EQ(Sorted(ListOf(captures)), Sorted(expected)) << FenOf(pos);
  });
}

// A check by a piece other than the king (a king next to the other king is
// an illegal move, not a check).
bool GivesCheck(TBoard& b, Move m) {
  TUndo undo;
  const int us = b.SideToMove;
  SaveState(b, undo);
  MakeMove(us, m, b, undo);
  const bool check = Checkers(us ^ 1, b) != 0;
  UnmakeMove(us, b, undo);
  return check;
}

// Captures all come; quiet moves come exactly when they give check.
TEST(CapturesChecks, CapturesAndTheQuietChecks) {
  static TBoard b, before;
  ForSampledPositions(b, 1500, 5, [&](TBoard& pos) {
    if (pos.InCheck) return;
    before = pos;
    TMoveList all, cc;
    TCheckInfo ci;
    FillCheckInfo(pos, ci);
    GenerateAll(pos, all);
    GenerateCapturesChecks(pos, cc, ci);
    ASSERT_TRUE(SameBoard(pos, before));
    std::vector<Move> expected;
    for (Move m : ListOf(all)) {
      if (IsCapture(m) || (!IsPromotion(m) && GivesCheck(pos, m))) expected.push_back(m);
    }
    std::vector<Move> got;
    for (Move m : ListOf(cc))
      if (!(IsPromotion(m) && !IsCapture(m))) got.push_back(m);
    ASSERT_EQ(Sorted(got), Sorted(expected)) << FenOf(pos);
  });
}

TEST(CapturesChecks, CastlingOnlyWhenItChecks) {
  static TBoard b;
  ASSERT_TRUE(SetPosition("5k2/8/8/8/8/8/8/R3K2R w KQ - 0 1", b));
  EXPECT_EQ(Generated(b, 2), Texts_t({"a1a8", "h1f1", "h1h8", "e1g1"}));
  ASSERT_TRUE(SetPosition("3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1", b));
  EXPECT_EQ(Generated(b, 2), Texts_t({"a1d1", "a1a8", "h1h8", "e1c1"}));
  ASSERT_TRUE(SetPosition("6k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", b));
  EXPECT_EQ(Generated(b, 2), Texts_t({"a1a8", "h1g1", "h1h8"}));
  // Chess960: the rook lands on f1 beneath the king.
  ASSERT_TRUE(SetPosition("5k2/8/8/8/8/8/8/5KR1 w G - 0 1", b));
  EXPECT_EQ(Generated(b, 2), Texts_t({"g1g8", "f1g1"}));
}

TEST(CheckInfo, CheckSquaresAndBlockers) {
  static TBoard b;
  // Black king e8: the white knight e4 stands alone before the rook e1 and
  // the black pawn f7 before the bishop h5. White king a1: the rook a7
  // checks it, and the rook a8 behind it makes a7 no blocker.
  ASSERT_TRUE(SetPosition("r3k3/r2b1p2/8/7B/4N3/8/8/K3R3 w - - 0 1", b));
  TCheckInfo ci;
  FillCheckInfo(b, ci);
  EXPECT_EQ(ci.Blockers[Black], SetMask[SquareFromText("e4")] | SetMask[SquareFromText("f7")]);
  EXPECT_EQ(ci.Blockers[White], 0u);  // the front rook hides the rear one and checks nobody
  EXPECT_EQ(ci.CheckSquares[Knight], KnightAttacks[60]);
  EXPECT_EQ(ci.CheckSquares[Pawn], PawnAttacks[Black][60]);
  EXPECT_EQ(ci.CheckSquares[Queen], ci.CheckSquares[Bishop] | ci.CheckSquares[Rook]);
  EXPECT_EQ(ci.CheckSquares[King], 0u);
  EXPECT_TRUE(ci.CheckSquares[Bishop] & SetMask[SquareFromText("f7")]);
}

TEST(MoveList, TheMostCrowdedPositionFits) {
  static TBoard b;
  ASSERT_TRUE(SetPosition("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", b));
  TMoveList list;
  GenerateAll(b, list);
  EXPECT_LE(list.Count, MaxMoves);
  EXPECT_EQ(LegalByFiltering(b).size(), 218u);
}

}  // namespace
