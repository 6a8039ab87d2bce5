// The opening book: position keys against the format's published examples,
// books written by Debian's polyglot read back move for move, the choice by
// weight, and damaged files refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/move.h"
#include "book/bookfile.h"
#include "book/choice.h"
#include "book/key.h"
#include "engine/uci.h"
#include "movegen/legalmoves.h"

namespace {

// A file name of this test's own, so that tests running side by side never
// share one.
std::string TempPath(const std::string& name) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return testing::TempDir() + "vexal_book_" + info->test_suite_name() + "_" + info->name() + "_" + name;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

void PutBigEndian(std::string& out, u64 value, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) out += char((value >> (8 * i)) & 0xFF);
}

// The entries as a book file holds them, in the order given.
std::string BookBytes(const std::vector<TBookEntry>& entries) {
  std::string out;
  for (const TBookEntry& e : entries) {
    PutBigEndian(out, e.Key, 8);
    PutBigEndian(out, e.MoveCode, 2);
    PutBigEndian(out, e.Weight, 2);
    PutBigEndian(out, e.Learn, 4);
  }
  return out;
}

// An entry's move field from coordinate text ("a7a8q" included).
uint16_t Code(const std::string& text) {
  const int from = SquareFromText(text.substr(0, 2)), to = SquareFromText(text.substr(2, 2));
  int promo = 0;
  if (text.size() == 5) promo = int(std::string("nbrq").find(text[4])) + 1;
  return uint16_t(to | (from << 6) | (promo << 12));
}

TBoard Position(const std::string& fen, const std::string& moves = "") {
  TBoard board;
  EXPECT_TRUE(SetPosition(fen, board)) << fen;
  ApplyMoves(board, moves);
  std::istringstream words(moves);
  int count = 0;
  for (std::string w; words >> w;) count++;
  EXPECT_EQ(board.HistoryCount, count) << "not every move was legal: " << moves;
  return board;
}

// A book of (position, move, weight) rows, sorted by key as a book is.
struct TRow {
  std::string Fen;
  std::string Moves;  // played from Fen to reach the position
  std::string Played;
  uint16_t Weight;
};
std::string BookOf(const std::vector<TRow>& rows) {
  std::vector<TBookEntry> entries;
  for (const TRow& r : rows) entries.push_back({BookKey(Position(r.Fen, r.Moves)), Code(r.Played), r.Weight, 0});
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TBookEntry& a, const TBookEntry& b) { return a.Key < b.Key; });
  return BookBytes(entries);
}

struct BookFixture : testing::Test {
  TBook book;
  void Open(const std::string& bytes) {
    const std::string path = TempPath("book.bin");
    WriteBytes(path, bytes);
    std::string reason;
    ASSERT_TRUE(book.Open(path, reason)) << reason;
  }
  // The book move's text, or "none".
  std::string Choose(TBoard board, bool best, u64 seed = 1, const std::vector<std::string>& allowed = {}) {
    std::vector<Move> moves;
    for (const std::string& text : allowed) {
      moves.push_back(FindLegalMove(board, text));
      EXPECT_NE(moves.back(), 0u) << text;
    }
    TBookChoice choice;
    if (!BookMove(book, board, best, seed, moves.data(), int(moves.size()), choice)) return "none";
    return MoveToText(choice.Chosen);
  }
};

// The format's published examples: the start position and the positions
// after each move of two short games, by FEN and by the moves played. The
// FEN after 1.e4 names e3, yet no black pawn stands beside e4, so the file
// is not counted; after 1...d5 2.e5 f5 and after 3.c4 (a pawn on b4 beside
// c4) it is.
struct TKeyCase {
  const char* Fen;
  const char* Moves;
  u64 Key;
};
const TKeyCase KeyCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", 0x463b96181691fc9cULL},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e2e4", 0x823c9b50fd114196ULL},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e2e4 d7d5", 0x0756b94461c50fb0ULL},
    {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", "e2e4 d7d5 e4e5", 0x662fafb965db29d4ULL},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e2e4 d7d5 e4e5 f7f5",
     0x22a48b5a8e47ff78ULL},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", "e2e4 d7d5 e4e5 f7f5 e1e2",
     0x652a607ca3f242c1ULL},
    {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", "e2e4 d7d5 e4e5 f7f5 e1e2 e8f7",
     0x00fdd303c946bdd9ULL},
    {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", "a2a4 b7b5 h2h4 b5b4 c2c4",
     0x3c8123ea7b067637ULL},
    {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", "a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3",
     0x5c3f9b829b279560ULL},
};

TEST(BookKey, PublishedExamplesByFenAndByMoves) {
  for (const TKeyCase& c : KeyCases) {
    EXPECT_EQ(BookKey(Position(c.Fen)), c.Key) << c.Fen;
    EXPECT_EQ(BookKey(Position(StartFen, c.Moves)), c.Key) << c.Moves;
  }
}

// Debian's polyglot is a Linux program: the Windows builds go without.
#ifndef _WIN32
bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Games in coordinate moves (polyglot reads them as well as SAN), all drawn
// so that every move gets a weight: castling on both wings by both sides,
// a transposition of two games' shared start, en-passant captures by each
// side, and a double step beside a pawn that is pinned and cannot take.
const char* const BookGames[] = {
    "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5 d2d3 e8g8",
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
    "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 d1c2 b8d7 e1c1",
    "d2d4 d7d5 c2c4 e7e6 b1c3 b8d7 d1c2 b7b6 c1d2 c8b7 e1c1 d8e7 g2g3 e8c8",
    "e2e4 a7a6 e4e5 d7d5 e5d6 c7d6",
    "g1f3 e7e5 b1c3 e5e4 d2d4 e4d3",
    "e2e4 g7g6 e4e5 f8g7 e1e2 a7a6 e2d3 a6a5 d3c3 d7d5 c3b3 g8f6",
};

// The PGN's games are played on the engine's board, and at every position
// the book must hold exactly the moves played there, each with the number
// of games that played it as its weight (a draw scores 1 for either side).
TEST(BookFromPolyglot, HoldsEveryMoveOfTheGamesWithItsCount) {
  const std::string program = VEXAL_POLYGLOT_PROGRAM;
  if (program.empty() || !std::filesystem::exists(program)) {
    if (UnderCi()) FAIL() << "CI installs Debian's polyglot";
    GTEST_SKIP() << "no polyglot program (Debian: apt-get install polyglot)";
  }
  std::string pgn;
  int round = 1;
  for (const char* game : BookGames) {
    pgn += "[Event \"book test\"]\n[Round \"" + std::to_string(round++) + "\"]\n[Result \"1/2-1/2\"]\n\n";
    std::istringstream words(game);
    int ply = 0;
    for (std::string w; words >> w; ply++) pgn += (ply % 2 == 0 ? std::to_string(ply / 2 + 1) + ". " : "") + w + " ";
    pgn += "1/2-1/2\n\n";
  }
  const std::string pgnPath = TempPath("games.pgn"), binPath = TempPath("games.bin");
  WriteBytes(pgnPath, pgn);
  std::remove(binPath.c_str());
  const std::string command =
      program + " make-book -min-game 1 -pgn '" + pgnPath + "' -bin '" + binPath + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  TBook book;
  std::string reason;
  ASSERT_TRUE(book.Open(binPath, reason)) << reason;
  std::map<std::pair<u64, std::string>, int> played;
  for (const char* game : BookGames) {
    TBoard board = Position(StartFen);
    std::istringstream words(game);
    for (std::string w; words >> w;) {
      played[{BookKey(board), w}]++;
      ApplyMoves(board, w);
    }
  }
  EXPECT_EQ(book.EntryCount(), played.size());
  for (const char* game : BookGames) {
    TBoard board = Position(StartFen);
    std::istringstream words(game);
    for (std::string w; words >> w;) {
      const u64 key = BookKey(board);
      TBookEntry entries[MaxBookEntries];
      const int found = book.FindEntries(key, entries, MaxBookEntries);
      TMoveList legal;
      GenerateLegalMoves(board, legal);
      int weight = -1;
      for (int i = 0; i < found; i++) {
        const Move m = BookEntryMove(entries[i].MoveCode, board, legal);
        EXPECT_NE(m, 0u) << "an entry the engine cannot play, in game " << game;
        if (m != 0 && MoveToText(m) == w) weight = entries[i].Weight;
      }
      EXPECT_EQ(weight, (played[{key, w}])) << "move " << w << " of game " << game;
      ApplyMoves(board, w);
    }
  }
}
#endif

TEST_F(BookFixture, WeightedDrawsFollowTheWeightsAndBestTakesTheHeaviest) {
  Open(BookOf({{StartFen, "", "e2e4", 100},
               {StartFen, "", "d2d4", 200},
               {StartFen, "", "g1f3", 300},
               {StartFen, "", "c2c4", 400},
               {StartFen, "", "b2b3", 0}}));  // weight 0: never played
  TBoard board = Position(StartFen);
  std::map<std::string, int> seen;
  u64 seed = 0x1234, again = 0x1234;
  constexpr int Draws = 20000;
  for (int i = 0; i < Draws; i++) {
    TBookChoice choice, repeat;
    ASSERT_TRUE(BookMove(book, board, false, seed, nullptr, 0, choice));
    ASSERT_TRUE(BookMove(book, board, false, again, nullptr, 0, repeat));
    ASSERT_EQ(choice.Chosen, repeat.Chosen) << "the same seed must give the same draws";
    EXPECT_EQ(choice.TotalWeight, 1000u);
    EXPECT_EQ(choice.Candidates, 4);
    seen[MoveToText(choice.Chosen)]++;
  }
  const std::pair<const char*, double> expected[] = {{"e2e4", 0.1}, {"d2d4", 0.2}, {"g1f3", 0.3}, {"c2c4", 0.4}};
  for (const auto& [move, share] : expected) EXPECT_NEAR(seen[move] / double(Draws), share, 0.015) << move;
  EXPECT_EQ(seen.count("b2b3"), 0u);
  EXPECT_EQ(Choose(board, true), "c2c4");

  TBookChoice choice;
  u64 any = 7;
  ASSERT_TRUE(BookMove(book, board, true, any, nullptr, 0, choice));
  EXPECT_EQ(BookChoiceText(choice), "book move c2c4 weight 400");
}

// Entries no legal move answers to are passed over, the rest still chosen
// from; promotions are read with their piece.
TEST_F(BookFixture, OnlyLegalEntriesArePlayed) {
  const char* promotion = "7k/P7/8/8/8/8/8/4K3 w - - 0 1";
  Open(BookOf({{StartFen, "", "e2e5", 9000},   // no such pawn move
               {StartFen, "", "e7e5", 9000},   // the other side's move
               {StartFen, "", "e1e2", 9000},   // onto its own pawn
               {StartFen, "", "e2e4q", 9000},  // a promotion on a plain move
               {StartFen, "", "g1f3", 1},
               {promotion, "", "a7a8n", 5},
               {promotion, "", "a7a8q", 1},
               {promotion, "", "e1d2", 0}}));
  for (u64 seed = 0; seed < 50; seed++) EXPECT_EQ(Choose(Position(StartFen), false, seed), "g1f3");
  EXPECT_EQ(Choose(Position(promotion), true), "a7a8n");
}

// Castling is written king onto rook; it is played as the board's castling
// move, and only while the right and the way are there.
TEST_F(BookFixture, CastlingEntriesAreTheBoardsCastlingMoves) {
  const char* both = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
  const char* noRights = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - - 0 1";
  const char* blocked = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/RN2K1NR w KQkq - 0 1";
  Open(BookOf({{both, "", "e1h1", 1},
               {both, "a2a3", "e8a8", 1},
               {noRights, "", "e1h1", 1},
               {blocked, "", "e1h1", 1},
               {blocked, "", "e1a1", 1}}));
  struct TCase {
    const char* Fen;
    const char* Moves;
    const char* Expected;
  };
  const TCase cases[] = {{both, "", "e1g1"}, {both, "a2a3", "e8c8"}, {noRights, "", "none"}, {blocked, "", "none"}};
  for (const TCase& c : cases) EXPECT_EQ(Choose(Position(c.Fen, c.Moves), true), c.Expected) << c.Fen << " " << c.Moves;
  // The long castling from the start of a game, as polyglot writes it.
  Open(BookOf({{StartFen, "d2d4 d7d5 c1f4 c8f5 b1c3 b8c6 d1d2 d8d7", "e1a1", 1}}));
  EXPECT_EQ(Choose(Position(StartFen, "d2d4 d7d5 c1f4 c8f5 b1c3 b8c6 d1d2 d8d7"), true), "e1c1");
}

TEST_F(BookFixture, SearchMovesLimitTheChoice) {
  Open(BookOf({{StartFen, "", "e2e4", 10}, {StartFen, "", "d2d4", 20}, {StartFen, "", "c2c4", 30}}));
  const TBoard start = Position(StartFen);
  EXPECT_EQ(Choose(start, true, 1, {"d2d4", "a2a3"}), "d2d4");
  for (u64 seed = 0; seed < 50; seed++) EXPECT_EQ(Choose(start, false, seed, {"e2e4"}), "e2e4");
  EXPECT_EQ(Choose(start, true, 1, {"a2a3", "h2h4"}), "none");
}

// The binary search over a book too big to scan: keys at the very start,
// the very end, in the middle, one just below and above present ones, and
// keys with many entries straddling the probes.
TEST_F(BookFixture, FindsEveryEntryOfAKeyAnywhereInALargeBook) {
  std::vector<TBookEntry> entries;
  for (u64 k = 0; k < 20000; k++) {
    const int copies = k % 997 == 0 ? 40 : 1;
    for (int c = 0; c < copies; c++) entries.push_back({(k + 1) * 1000, uint16_t(c), uint16_t(k & 0xFFFF), 0});
  }
  Open(BookBytes(entries));
  ASSERT_EQ(book.EntryCount(), entries.size());
  struct TCase {
    u64 Key;
    int Entries;
  };
  const TCase cases[] = {{1000, 40},     {2000, 1},        {20000 * 1000, 1}, {998 * 1000, 40}, {10001 * 1000, 1},
                         {999, 0},       {1001, 0},        {1500500, 0},      {20000 * 1000 + 1, 0},
                         {~0ULL, 0},     {0, 0}};
  for (const TCase& c : cases) {
    TBookEntry found[MaxBookEntries];
    const int count = book.FindEntries(c.Key, found, MaxBookEntries);
    ASSERT_EQ(count, c.Entries) << c.Key;
    for (int i = 0; i < count; i++) {
      EXPECT_EQ(found[i].Key, c.Key);
      EXPECT_EQ(found[i].MoveCode, c.Entries > 1 ? i : 0) << "entries in the file's order";
    }
  }
  TBookEntry few[3];
  EXPECT_EQ(book.FindEntries(1000, few, 3), 3) << "never more than asked for";
}

// Each kind of damage is refused with its reason, and the book stays
// closed, also when it held a good book before.
TEST_F(BookFixture, DamagedFilesAreRefusedWithAReason) {
  std::vector<TBookEntry> good;
  for (u64 k = 1; k <= 200; k++) good.push_back({k << 40, Code("e2e4"), 1, 0});
  std::vector<TBookEntry> unordered = good;
  std::swap(unordered[10], unordered[150]);
  std::vector<TBookEntry> badMoves = good;
  for (TBookEntry& e : badMoves) e.MoveCode |= 0x7000;
  std::string text;
  while (text.size() < 4000) text += "[Event \"not a book\"]\n1. e4 e5 2. Nf3 Nc6 *\n";
  text.resize(4000);
  const std::string folder = TempPath("folder");
  std::filesystem::create_directories(folder);

  struct TCase {
    const char* Name;
    std::string Bytes;  // written to the file; a null name means no file
    const char* Reason;
  };
  const TCase cases[] = {
      {"empty", "", "empty"},
      {"truncated", BookBytes(good).substr(0, 200 * 16 - 5), "cut short"},
      {"one byte", std::string(1, '\0'), "cut short"},
      {"text", text, "text"},
      {"text of any size", text.substr(0, 3999), "text"},
      {"unordered", BookBytes(unordered), "ascending"},
      {"bad moves", BookBytes(badMoves), "move codes"},
  };
  std::string reason;
  for (const TCase& c : cases) {
    Open(BookBytes(good));
    const std::string path = TempPath(std::string(c.Name) + ".bin");
    WriteBytes(path, c.Bytes);
    reason.clear();
    EXPECT_FALSE(book.Open(path, reason)) << c.Name;
    EXPECT_NE(reason.find(c.Reason), std::string::npos) << c.Name << ": " << reason;
    EXPECT_FALSE(book.IsOpen()) << c.Name;
    EXPECT_EQ(Choose(Position(StartFen), true), "none") << c.Name;
  }
  reason.clear();
  EXPECT_FALSE(book.Open(TempPath("no such file.bin"), reason));
  EXPECT_NE(reason.find("cannot be opened"), std::string::npos) << reason;
  reason.clear();
  EXPECT_FALSE(book.Open(folder, reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(book.IsOpen());
}

}  // namespace
