// Static exchange values, capture ordering and the order the pickers hand out moves.
#include "tree/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/move.h"
#include "board_checks.h"
#include "fen_writer.h"

namespace {

const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TBoard board;

Move Set(const char* fen, const char* move) {
  EXPECT_TRUE(SetPosition(fen, board)) << fen;
  return TextToMove(move, board);
}

TEST(StaticExchange, Values) {
  const struct {
    const char* fen;
    const char* move;
    i32 value;
  } cases[] = {
      {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 2},   // cheaper attacker: at once
      {"4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", -9},  // pawn-defended target
      {"n6r/7k/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", -2},
      {"n6r/7k/8/8/8/8/R7/R3K3 w - - 0 1", "a2a8", 3},  // the rook behind joins
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", 1},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0},
      // Castling written as king takes rook, whose square a pawn attacks.
      {"4k3/8/8/8/8/8/6p1/4KR2 w F - 0 1", "e1f1", 0},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1h5", 0},
      // File batteries on both sides.
      {"3r3k/8/8/3n4/8/8/3R4/3QK3 w - - 0 1", "d2d5", 3},
      {"3r3k/8/8/3n4/8/8/3R4/4K3 w - - 0 1", "d2d5", -2},
      {"3r3k/3r4/8/3n4/8/8/3R4/3QK3 w - - 0 1", "d2d5", -2},
      // A queen behind a bishop on the long diagonal.
      {"7k/8/3p4/4n3/8/2B5/1Q6/4K3 w - - 0 1", "c3e5", 1},
      {"7k/8/3p4/4n3/8/2B5/8/4K3 w - - 0 1", "c3e5", 0},
      // A black bishop battery behind the defender's line, black to move.
      {"4k3/8/8/8/4N3/8/2b5/1q2R2K b - - 0 1", "c2e4", 3},
      {"4k3/8/8/8/4N3/8/2b5/4R2K b - - 0 1", "c2e4", 0},
      // Kings recapture last, and being recaptured costs them the exchange.
      {"8/8/8/8/8/k7/1p6/1R2K3 w - - 0 1", "b1b2", -4},
      {"8/8/8/8/8/k7/1p6/1RB1K3 w - - 0 1", "b1b2", 1},
      // A king in front uncovers nothing: the rook behind it never joins.
      {"3rk3/8/8/8/8/3p4/3K4/3R4 w - - 0 1", "d2d3", -99},
  };
  for (const auto& c : cases) {
    const Move m = Set(c.fen, c.move);
    ASSERT_NE(m, 0u) << c.fen << " " << c.move;
    EXPECT_EQ(StaticExchange(board, m), c.value) << c.fen << " " << c.move;
  }
}

// A knight on e4 taken by the nearer of two sliders lined up behind each
// other, in each of the eight directions, and defended once from the side:
// the exchange wins only when the slider behind joins through the vacated square.
TEST(StaticExchange, XraysInEveryDirection) {
  const int dirs[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
  for (const auto& d : dirs) {
    const bool diagonal = d[0] != 0 && d[1] != 0;
    for (bool battery : {true, false}) {
      char squares[64];
      for (char& c : squares) c = 0;
      auto put = [&](int df, int dr, char piece) { squares[8 * (3 + dr) + 4 + df] = piece; };
      put(0, 0, 'n');
      put(d[0], d[1], diagonal ? 'B' : 'R');
      if (battery) put(2 * d[0], 2 * d[1], diagonal ? 'B' : 'R');
      put(3 * d[1], -3 * d[0], diagonal ? 'b' : 'r');
      squares[16] = 'K';  // a3 and h8 lie on no line through e4
      squares[63] = 'k';
      std::string fen;
      for (int r = 7; r >= 0; r--) {
        int empty = 0;
        for (int f = 0; f < 8; f++) {
          const char c = squares[8 * r + f];
          if (c == 0) {
            empty++;
            continue;
          }
          if (empty) fen += char('0' + empty);
          empty = 0;
          fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (r) fen += '/';
      }
      fen += " w - - 0 1";
      ASSERT_TRUE(SetPosition(fen, board)) << fen;
      const Move m = MakeMoveWord(28 + 8 * d[1] + d[0], 28, CaptureFlag);
      EXPECT_EQ(StaticExchange(board, m), battery ? 3 : (diagonal ? 0 : -2)) << fen;
    }
  }
}

// The threshold test stops playing out an exchange once its bound is
// settled; it must agree with the full exchange for every move of positions
// of real play and thresholds around zero, where the search asks.
TEST(StaticExchange, ThresholdAgreesWithTheFullExchange) {
  int exchanges = 0, deep = 0;
  ForSampledPositions(board, 600, 91, [&](TBoard& b) {
    TMoveList list;
    GenerateAll(b, list);
    for (int i = 1; i <= list.Count; i++) {
      const Move m = list.Moves[i];
      const i32 value = StaticExchange(b, m);
      if (value != 0) exchanges++;
      if (value != 0 && value != SortValue[b.Squares[MoveTo(m)]] && !IsQuiet(m)) deep++;
      for (i32 t = -4; t <= 4; t++)
        ASSERT_EQ(ExchangeAtLeast(b, m, t), value >= t) << FenOf(b) << " " << MoveToText(m) << " " << t;
      ASSERT_EQ(ExchangeLoses(b, m), value < 0) << FenOf(b) << " " << MoveToText(m);
    }
  });
  EXPECT_GT(exchanges, 1000);
  EXPECT_GT(deep, 100);
}

TEST(MvvLva, Scores) {
  const struct {
    const char* fen;
    const char* move;
    i32 value;
  } cases[] = {
      {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 3 * 128 - 1},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", 127},
      {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", 5 * 128 - 1},
      {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", 5 * 128 - 1},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 10},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 3},
  };
  for (const auto& c : cases) {
    const Move m = Set(c.fen, c.move);
    EXPECT_EQ(MvvLva(board, m), c.value) << c.fen << " " << c.move;
  }
}

// Every move the picker hands out, in order.
std::vector<Move> PickAll(Move hashMove, const THistory& history, int ply, TMoveList& list) {
  TMoveList bad;
  TCheckInfo ci;
  FillCheckInfo(board, ci);
  PrepareMoves(board, list, bad, ci, history, hashMove, ply);
  std::vector<Move> picked;
  for (Move m; (m = PickMove(list, bad, board, hashMove)) != 0;) picked.push_back(m);
  return picked;
}

std::vector<Move> Generated() {
  TMoveList list;
  GenerateAll(board, list);
  return std::vector<Move>(list.Moves + 1, list.Moves + 1 + list.Count);
}

TEST(PickMove, PhasesOfAMainSearchNode) {
  Set(Kiwipete, "e1g1");
  const Move losing = TextToMove("f3f6", board);  // the queen is lost for a knight
  ASSERT_LT(StaticExchange(board, losing), 0);
  THistory history;
  ClearHistory(history);
  const Move killer1 = TextToMove("a2a3", board), killer2 = TextToMove("g2g3", board);
  const Move favoured = TextToMove("e1d1", board);
  history.Killers[6][1] = killer1;
  history.Killers[6][2] = killer2;
  history.HistoryValue[King][MoveTo(favoured)] = 300;

  TMoveList list;
  const std::vector<Move> picked = PickAll(losing, history, 6, list);
  const std::vector<Move> all = Generated();
  EXPECT_EQ(std::multiset<Move>(picked.begin(), picked.end()), std::multiset<Move>(all.begin(), all.end()));
  ASSERT_EQ(picked.size(), all.size());
  EXPECT_EQ(picked[0], losing);

  // After the hash move: good captures by falling MvvLva, the two killers,
  // the quiet moves by history, the losing captures.
  size_t i = 1;
  for (i32 last = 1 << 30; i < picked.size() && !IsQuiet(picked[i]); i++) {
    EXPECT_GE(StaticExchange(board, picked[i]), 0) << MoveToText(picked[i]);
    EXPECT_LE(MvvLva(board, picked[i]), last);
    last = MvvLva(board, picked[i]);
  }
  ASSERT_LT(i + 2, picked.size());
  EXPECT_EQ(picked[i], killer1);
  EXPECT_EQ(picked[i + 1], killer2);
  EXPECT_EQ(picked[i + 2], favoured);
  std::vector<Move> quiet, losers;
  for (Move m : all)
    if (IsQuiet(m) && m != killer1 && m != killer2 && m != favoured) quiet.push_back(m);
  size_t j = i + 3;
  for (size_t k = 0; k < quiet.size(); k++, j++)
    EXPECT_EQ(picked[j], quiet[k]) << "equal history keeps generation order";
  for (; j < picked.size(); j++) {
    EXPECT_FALSE(IsQuiet(picked[j]));
    EXPECT_LT(StaticExchange(board, picked[j]), 0) << MoveToText(picked[j]);
    losers.push_back(picked[j]);
  }
  EXPECT_FALSE(losers.empty());
}

TEST(PickMove, QuietHashMoveFirstAndOnlyOnce) {
  Set(Kiwipete, "e1g1");
  const Move hashMove = TextToMove("e1g1", board);
  THistory history;
  ClearHistory(history);
  TMoveList list;
  const std::vector<Move> picked = PickAll(hashMove, history, 3, list);
  ASSERT_FALSE(picked.empty());
  EXPECT_EQ(picked[0], hashMove);
  EXPECT_EQ(std::count(picked.begin(), picked.end(), hashMove), 1);
  EXPECT_EQ(int(picked.size()), list.Count);
}

TEST(PickMove, WithoutCapturesTheListComesInGenerationOrder) {
  Set("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "a1a2");
  THistory history;
  ClearHistory(history);
  TMoveList list;
  EXPECT_EQ(PickAll(0, history, 2, list), Generated());
}

TEST(PickMove, EmptyListsYieldNoMove) {
  Set(StartFen, "e2e4");
  TMoveList list{}, bad{};
  EXPECT_EQ(PickMove(list, bad, board, 0), 0u);
  EXPECT_EQ(PickMove(list, bad, board, 0), 0u);
  EXPECT_EQ(NextMove(list), 0u);
}

TEST(Ordering, EqualPromotionScoresKeepGenerationOrder) {
  Set("7k/P7/8/8/8/8/8/K7 w - - 0 1", "a7a8q");
  const std::vector<Move> gen = Generated();
  THistory history;
  ClearHistory(history);
  TMoveList list;
  const std::vector<Move> picked = PickAll(0, history, 2, list);
  std::vector<Move> promos;
  for (Move m : picked)
    if (IsPromotion(m)) promos.push_back(m);
  ASSERT_EQ(promos.size(), 4u);
  EXPECT_EQ(MovePromo(promos[0]), Queen);
  EXPECT_EQ(MovePromo(promos[1]), Rook);
  const auto knight = std::find(gen.begin(), gen.end(), promos[2]);
  const auto bishop = std::find(gen.begin(), gen.end(), promos[3]);
  EXPECT_LT(knight, bishop);
  EXPECT_EQ(MovePromo(promos[2]) + MovePromo(promos[3]), Knight + Bishop);
}

TEST(Ordering, QuiescenceListCapturesFirstThenTheRestInGenerationOrder) {
  Set("1n2k3/P7/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5");
  TCheckInfo ci;
  FillCheckInfo(board, ci);
  TMoveList raw;
  GenerateCapturesChecks(board, raw, ci);
  TMoveList list;
  PrepareQuiescenceMoves(board, list, ci, 0);
  ASSERT_EQ(list.Count, raw.Count);
  std::vector<Move> captures, rest;
  for (int i = 1; i <= raw.Count; i++) (IsCapture(raw.Moves[i]) ? captures : rest).push_back(raw.Moves[i]);
  std::stable_sort(captures.begin(), captures.end(),
                   [](Move a, Move b) { return MvvLva(board, a) > MvvLva(board, b); });
  std::vector<Move> expected = captures;
  expected.insert(expected.end(), rest.begin(), rest.end());
  std::vector<Move> got;
  for (Move m; (m = NextMove(list)) != 0;) got.push_back(m);
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(rest.empty());
  for (int i = 1; i <= list.Count; i++)
    if (!IsCapture(list.Moves[i])) {
      EXPECT_EQ(list.Scores[i], -20000);
    }
}

// The pickers find the first moves by selection and sort only what is left;
// the moves must still come in exactly the order of a stable sort by falling
// score, for lists of every length and with many equal scores.
TEST(Ordering, PickersFollowAStableSortByScore) {
  u32 x = 12345;
  for (int count = 0; count <= 60; count++) {
    for (int distinct : {1, 3, 50}) {
      TMoveList list;
      list.Count = count;
      std::vector<std::pair<i32, Move>> expected;
      for (int i = 1; i <= count; i++) {
        x = x * 1103515245u + 12345u;
        list.Moves[i] = Move(i);
        list.Scores[i] = i32((x >> 16) % u32(distinct)) - 1;
        expected.push_back({list.Scores[i], Move(i)});
      }
      std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      list.Cursor = 0;
      list.QuietFrom = count + 1;
      std::vector<Move> got;
      for (Move m; (m = NextMove(list)) != 0;) got.push_back(m);
      ASSERT_EQ(got.size(), expected.size()) << count;
      for (size_t i = 0; i < got.size(); i++) ASSERT_EQ(got[i], expected[i].second) << count << " " << i;
    }
  }
}

// The main search's picker against the rule written out plainly: sort the
// whole list stably by score (hash move, captures and promotions by MvvLva,
// the two killers, history), hand out the hash move, the captures that do not
// lose, the quiet moves, then the losing captures. Random histories with many
// equal values, killers that are and are not in the list, and hash moves of
// every kind (none, quiet, capture, not in the list), over positions of real
// play, in and out of check.
TEST(PickMove, FollowsTheStableSortOfTheWholeList) {
  TTestRandom rng{0x5EED5};
  int positions = 0, withQuietsAfterCaptures = 0;
  ForSampledPositions(board, 400, 77, [&](TBoard& b) {
    TCheckInfo ci;
    FillCheckInfo(b, ci);
    TMoveList raw;
    GenerateMoves(b, raw, ci);  // evasions in check
    const std::vector<Move> gen = ListOf(raw);
    if (gen.empty()) return;
    positions++;
    THistory history;
    ClearHistory(history);
    for (int p = -6; p <= 6; p++)
      for (int sq = 0; sq < 64; sq++) history.HistoryValue[p][sq] = (rng.Below(7) - 3) * 100 * (rng.Below(50) + 1);
    const int ply = rng.Below(65);
    auto anyMove = [&] { return rng.Below(4) == 0 ? Move(MakeMoveWord(0, 63)) : gen[size_t(rng.Below(int(gen.size())))]; };
    history.Killers[ply][1] = anyMove();
    history.Killers[ply][2] = anyMove();
    const Move hashMove = rng.Below(5) == 0 ? Move(0) : anyMove();

    auto classOf = [&](Move m) {
      if (m == hashMove) return std::pair<int, i32>{3, 0};
      if (!IsQuiet(m)) return std::pair<int, i32>{2, MvvLva(b, m)};
      if (m == history.Killers[ply][1]) return std::pair<int, i32>{1, 2};
      if (m == history.Killers[ply][2]) return std::pair<int, i32>{1, 1};
      return std::pair<int, i32>{0, history.HistoryValue[b.Squares[MoveFrom(m)]][MoveTo(m)]};
    };
    std::vector<Move> sorted = gen;
    std::stable_sort(sorted.begin(), sorted.end(), [&](Move x, Move y) { return classOf(x) > classOf(y); });
    std::vector<Move> expected, losing, quiet;
    for (Move m : sorted) {
      if (m == hashMove)
        expected.insert(expected.begin(), m);
      else if (IsQuiet(m))
        quiet.push_back(m);
      else if (ExchangeLoses(b, m))
        losing.push_back(m);
      else
        expected.push_back(m);
    }
    if (!quiet.empty() && expected.size() > 1) withQuietsAfterCaptures++;
    expected.insert(expected.end(), quiet.begin(), quiet.end());
    expected.insert(expected.end(), losing.begin(), losing.end());

    TMoveList list;
    ASSERT_EQ(PickAll(hashMove, history, ply, list), expected) << FenOf(b);
  });
  EXPECT_GT(positions, 300);
  EXPECT_GT(withQuietsAfterCaptures, 50);
}

}  // namespace
