// Syzygy tablebases: loading and switching off, the win/draw/loss probe and
// the root ranking, on positions set up by the engine itself, against what
// Debian's command-line prober `fathom` says about them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/move.h"
#include "engine/uci.h"
#include "movegen/legalmoves.h"
#include "search/info.h"
#include "search/search.h"
#include "store/tablebase.h"

namespace {

const std::string TablePath = VEXAL_SYZYGY_TEST_PATH;

bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

bool TablesPresent() {
  return std::filesystem::exists(std::filesystem::path(TablePath) / "KRvK.rtbw") &&
         std::filesystem::exists(std::filesystem::path(TablePath) / "KQvKR.rtbz");
}

// Skips the test where the tables or the library are missing; in CI, where
// both are installed, their absence is a failure.
#define REQUIRE_TABLES()                                                                              \
  do {                                                                                                \
    if (!TbCompiledIn()) {                                                                            \
      if (UnderCi() && VEXAL_SYZYGY_EXPECTED) FAIL() << "CI builds with the Fathom library";          \
      GTEST_SKIP() << "built without the Fathom library (Debian: apt-get install libfathom-dev)";     \
    }                                                                                                 \
    if (!TablesPresent()) {                                                                           \
      if (UnderCi()) FAIL() << "no 3- and 4-piece Syzygy tables in " << TablePath;                    \
      GTEST_SKIP() << "no 3- and 4-piece Syzygy tables in " << TablePath                              \
                   << " (set VEXAL_SYZYGY_TEST_PATH)";                                                \
    }                                                                                                 \
  } while (0)

// The library keeps what a test loads for the life of the program, and on
// Windows every unit test runs in one program: each test switches the
// tables off when it ends, so that the searches of the tests after it run
// without them.
struct TTablesOffAfterEachTest : testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { TbLoad(""); }
};
const bool TablesOffRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new TTablesOffAfterEachTest);
  return true;
}();

// A table of the shared folder placed into a test's folder: a link where
// the system makes them freely, else a copy, made writable (Windows cannot
// delete a read-only file).
void PlaceTable(const std::filesystem::path& from, const std::filesystem::path& to, bool link) {
#ifdef _WIN32
  link = false;
#endif
  if (link) {
    std::filesystem::create_symlink(std::filesystem::absolute(from), to);
    return;
  }
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// The library keeps the files of a load mapped for the life of the
// program, which Windows does not let delete: what is left there is
// overwritten the next time.
void RemoveFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void FreshFolder(const std::filesystem::path& folder) {
  RemoveFolder(folder);
  std::filesystem::create_directories(folder);
}

struct Tablebase : testing::Test {
  TBoard board;
  void SetUp() override {
    REQUIRE_TABLES();
    ASSERT_TRUE(TbLoad(TablePath).Loaded);
  }
  void Set(const std::string& fen) { ASSERT_TRUE(SetPosition(fen, board)) << fen; }
  // The ranking's kept moves as sorted coordinate texts.
  std::string Kept(const TTbRoot& root) {
    std::vector<std::string> texts;
    for (int i = 1; i <= root.Count; i++) texts.push_back(MoveToText(root.Moves[i]));
    std::sort(texts.begin(), texts.end());
    std::string joined;
    for (const auto& t : texts) joined += (joined.empty() ? "" : " ") + t;
    return joined;
  }
};

// What `fathom` (Debian's build, run once over these positions) reports as
// the result for the side to move. Wins, losses and draws with either side
// to move, white and black pawns (which catch a board read upside down), an
// en-passant capture that alone wins, and the 50-move rule's edges: KRvK is
// a win up to a clock of 73 and cursed from 74, and the defender's loss is
// blessed from 71.
struct TProbeCase {
  const char* Fen;
  const char* Fathom;  // the prober's word
  int Result;
};
const TProbeCase ProbeCases[] = {
    {"8/8/8/8/8/2k5/8/KR6 w - - 0 1", "Win", TbWin},
    {"8/8/8/8/8/2k5/8/KR6 b - - 0 1", "Loss", TbLoss},
    {"8/8/8/8/8/2k5/8/KR6 w - - 73 1", "Win", TbWin},
    {"8/8/8/8/8/2k5/8/KR6 w - - 74 1", "CursedWin", TbCursedWin},
    {"8/8/8/8/8/2k5/8/KR6 w - - 90 1", "CursedWin", TbCursedWin},
    {"8/8/8/8/8/2k5/8/KR6 b - - 70 1", "Loss", TbLoss},
    {"8/8/8/8/8/2k5/8/KR6 b - - 71 1", "BlessedLoss", TbBlessedLoss},
    {"8/8/8/8/8/2k5/8/KR6 b - - 90 1", "BlessedLoss", TbBlessedLoss},
    {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "Win", TbWin},
    {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", "Loss", TbLoss},
    {"8/8/8/8/4p3/4k3/8/4K3 w - - 0 1", "Loss", TbLoss},
    {"8/8/8/8/4p3/4k3/8/4K3 b - - 0 1", "Win", TbWin},
    {"8/8/8/8/1k6/8/KP6/8 w - - 0 1", "Draw", TbDraw},
    {"k7/8/1K6/P7/8/8/8/8 w - - 0 1", "Draw", TbDraw},
    {"8/8/8/3k4/8/8/8/1B2K3 w - - 0 1", "Draw", TbDraw},
    {"8/8/8/3k4/8/8/8/1B2K3 b - - 0 1", "Draw", TbDraw},
    {"8/8/8/4k3/8/8/3r4/3QK3 w - - 0 1", "Win", TbWin},
    {"8/8/8/4k3/8/8/3r4/3QK3 b - - 0 1", "Draw", TbDraw},
    {"8/8/4k3/8/8/2b5/8/3RK3 w - - 0 1", "Draw", TbDraw},
    {"8/8/8/8/8/8/8/KBN4k w - - 0 1", "Win", TbWin},
    {"8/8/8/8/8/8/8/KBN4k b - - 0 1", "Loss", TbLoss},
    {"8/8/8/8/8/8/8/KBN4k w - - 60 1", "CursedWin", TbCursedWin},
    {"8/8/8/8/8/8/8/KBN4k b - - 70 1", "BlessedLoss", TbBlessedLoss},
    {"8/8/8/8/8/8/8/KNN4k w - - 0 1", "Draw", TbDraw},
    {"8/8/8/8/8/5k2/1p6/1K1R4 w - - 0 1", "Win", TbWin},
    {"8/8/8/8/8/5k2/1p6/1K1R4 b - - 0 1", "Loss", TbLoss},
    {"8/8/8/8/3Pp2K/8/8/k7 b - d3 0 1", "Win", TbWin},
    {"8/8/8/8/3Pp2K/8/8/k7 b - - 0 1", "Draw", TbDraw},
    {"k7/8/8/8/8/8/8/R3K3 b - - 0 1", "Loss", TbLoss},
};

TEST_F(Tablebase, ProbesAgreeWithTheCommandLineProber) {
  for (const auto& c : ProbeCases) {
    Set(c.Fen);
    // The clock counts only at the root: the search's probe takes a
    // position just after a capture or pawn move, and refuses any other.
    if (board.Rule50 == 0)
      EXPECT_EQ(TbProbeWdl(board), c.Result) << c.Fen;
    else
      EXPECT_EQ(TbProbeWdl(board), TbFailed) << c.Fen;
    TTbRoot root;
    ASSERT_TRUE(TbRankRoot(board, true, root)) << c.Fen;
    EXPECT_EQ(root.Result, c.Result) << c.Fen;
    EXPECT_TRUE(root.Dtz) << c.Fen;
  }
}

TEST_F(Tablebase, ProbesFromSeveralThreadsAtOnce) {
  // The search's threads probe side by side, each on its own board, from
  // the first probe after a load on (the library sets a table up at its
  // first probe, without a lock); every answer must be a lone probe's.
  std::vector<TBoard> boards;
  std::vector<int> expected;
  for (const auto& c : ProbeCases) {
    Set(c.Fen);
    if (board.Rule50 != 0) continue;
    boards.push_back(board);
    expected.push_back(c.Result);
  }
  std::atomic<int> wrong{0};
  for (int load = 0; load < 8; load++) {
    ASSERT_TRUE(TbLoad(TablePath).Loaded);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
      threads.emplace_back([&, t] {
        std::vector<TBoard> own = boards;
        for (int round = 0; round < 50; round++)
          for (size_t i = 0; i < own.size(); i++) {
            const size_t k = (i + size_t(t) * 7 + size_t(round)) % own.size();
            if (TbProbeWdl(own[k]) != expected[k]) wrong++;
          }
      });
    for (auto& thread : threads) thread.join();
  }
  EXPECT_EQ(wrong.load(), 0);
}

#ifndef _WIN32
// The table above, asked of the prober itself where it is installed (CI
// installs it), so that the expected results cannot drift from it.
TEST(TablebaseProber, ReportsWhatTheTableOfCasesSays) {
  REQUIRE_TABLES();
  const std::string prober = VEXAL_FATHOM_PROGRAM;
  if (prober.empty() || !std::filesystem::exists(prober)) {
    if (UnderCi()) FAIL() << "CI installs Debian's fathom";
    GTEST_SKIP() << "no fathom program (Debian: apt-get install fathom)";
  }
  for (const auto& c : ProbeCases) {
    const std::string command = prober + " --path=" + TablePath + " '" + c.Fen + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
    EXPECT_NE(out.find("[WDL \"" + std::string(c.Fathom) + "\"]"), std::string::npos) << c.Fen << "\n" << out;
  }
}
#endif

TEST_F(Tablebase, ProbesOnlyWhatTheTablesCanAnswer) {
  const struct {
    const char* Fen;
    int Result;
  } cases[] = {
      // Mate and stalemate are answered like any other position.
      {"8/8/8/8/8/8/1q6/K1k5 w - - 0 1", TbLoss},
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", TbDraw},
      // Five pieces are more than these tables hold.
      {"8/8/8/4k3/8/8/3rp3/3QK3 w - - 0 1", TbFailed},
      // A castling right is not in the tables.
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", TbFailed},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", TbWin},
      // Any clock but 0: the tables do not know the moves since the last
      // capture or pawn move.
      {"4k3/8/8/8/8/8/8/4K2R w - - 1 1", TbFailed},
  };
  for (const auto& c : cases) {
    Set(c.Fen);
    EXPECT_EQ(TbProbeWdl(board), c.Result) << c.Fen;
  }
  // A mated or stalemated root has no move to rank.
  TTbRoot root;
  Set("8/8/8/8/8/8/1q6/K1k5 w - - 0 1");
  EXPECT_FALSE(TbRankRoot(board, true, root));
  EXPECT_EQ(root.Count, 0);
  Set("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_FALSE(TbRankRoot(board, true, root));
}

TEST_F(Tablebase, RootKeepsTheMovesWithTheBestResult) {
  const struct {
    const char* Fen;
    bool Rule50;
    int Result;
    const char* Kept;  // sorted
  } cases[] = {
      // Won: the queen moves that let the king take it, or stalemate, go.
      {"8/8/8/8/8/2k5/8/KQ6 w - - 0 1", true, TbWin,
       "a1a2 b1a2 b1b2 b1b5 b1b6 b1b7 b1b8 b1c1 b1d1 b1e1 b1e4 b1f1 b1f5 b1g1 b1g6 b1h1 b1h7"},
      // Won by taking the rook; the other moves draw or lose.
      {"8/8/8/4k3/8/8/3r4/3RK3 w - - 0 1", true, TbWin, "d1d2 e1d2"},
      // Drawn: the thirteen moves that lose are dropped, the nine that hold kept.
      {"8/8/8/4k3/8/8/3r4/3RK3 b - - 0 1", true, TbDraw, "d2a2 d2b2 d2c2 d2d1 d2d4 d2d5 d2d6 d2g2 d2h2"},
      // Lost at clock 0: every move loses alike, so every move stays.
      {"8/8/8/8/8/2k5/8/KR6 b - - 0 1", true, TbLoss, "c3c2 c3c4 c3d2 c3d3 c3d4"},
      // A cursed win: only the fastest way to the next capture or pawn move
      // keeps the chance that the defender errs before the 50 moves are up.
      {"8/8/8/8/8/2k5/8/KR6 w - - 90 1", true, TbCursedWin, "b1d1"},
      // Without the 50-move rule the same position is a win.
      {"8/8/8/8/8/2k5/8/KR6 w - - 90 1", false, TbWin, "b1d1"},
  };
  for (const auto& c : cases) {
    Set(c.Fen);
    TTbRoot root;
    ASSERT_TRUE(TbRankRoot(board, c.Rule50, root)) << c.Fen;
    EXPECT_EQ(root.Result, c.Result) << c.Fen;
    EXPECT_EQ(root.Score, TbScore(c.Result, 1, c.Rule50)) << c.Fen;
    EXPECT_EQ(Kept(root), c.Kept) << c.Fen;
    for (int i = 1; i <= root.Count; i++) EXPECT_TRUE(IsLegalMove(board, root.Moves[i])) << c.Fen;
  }
}

TEST_F(Tablebase, TheRootListKeepsItsOrderAndScores) {
  Set("8/8/8/4k3/8/8/3r4/3RK3 b - - 0 1");
  static TRootMoves list, before;
  BuildRootMoves(board, list);
  ASSERT_EQ(list.Count, 22);
  before = list;
  TTbRoot root;
  ASSERT_TRUE(TbRankRoot(board, true, root));
  list.KeepOnly([&](Move m) { return TbKeeps(root, m); });
  ASSERT_EQ(list.Count, 9);
  int from = 1;
  for (int i = 1; i <= list.Count; i++) {
    while (from <= before.Count && before.Moves[from].MoveWord != list.Moves[i].MoveWord) from++;
    ASSERT_LE(from, before.Count) << "kept out of order: " << MoveToText(list.Moves[i].MoveWord);
    EXPECT_EQ(list.Moves[i].Order, before.Moves[from].Order);
  }
}

TEST_F(Tablebase, RootMovesKeepPromotionsAndEnPassant) {
  // Promoting to a queen or a rook wins, to a bishop or a knight draws.
  Set("8/1P6/8/8/8/8/6k1/K7 w - - 0 1");
  TTbRoot root;
  ASSERT_TRUE(TbRankRoot(board, true, root));
  EXPECT_EQ(Kept(root), "a1a2 a1b1 a1b2 b7b8q b7b8r");
  // The capture en passant alone wins here.
  Set("8/8/8/8/3Pp2K/8/8/k7 b - d3 0 1");
  ASSERT_TRUE(TbRankRoot(board, true, root));
  EXPECT_EQ(Kept(root), "e4d3");
  EXPECT_TRUE(IsCapture(root.Moves[1]));
}

TEST_F(Tablebase, ARepetitionLeavesOnlyTheFastestWin) {
  // After the position repeated, the ranking no longer counts on the full
  // 50 moves: of the winning moves only the fastest to a capture remains.
  Set("8/8/8/8/8/2k5/8/KR6 w - - 0 1");
  TTbRoot root;
  ASSERT_TRUE(TbRankRoot(board, true, root));
  EXPECT_GT(root.Count, 1);
  EXPECT_FALSE(RepeatedSinceZeroing(board));
  ApplyMoves(board, "a1a2 c3c4 a2a1 c4c3");
  ASSERT_EQ(board.HistoryCount, 4);
  EXPECT_TRUE(RepeatedSinceZeroing(board));
  ASSERT_TRUE(TbRankRoot(board, true, root));
  EXPECT_EQ(root.Result, TbWin);
  EXPECT_EQ(Kept(root), "b1d1");
}

TEST(TablebaseRoot, FallsBackToTheWinDrawLossTables) {
  REQUIRE_TABLES();
  // A folder with the win/draw/loss tables alone.
  const std::filesystem::path folder = testing::TempDir() + "wdl_tables_only";
  FreshFolder(folder);
  for (const auto& entry : std::filesystem::directory_iterator(TablePath))
    if (entry.path().extension() == ".rtbw") PlaceTable(entry.path(), folder / entry.path().filename(), true);
  const TTbLoad load = TbLoad(folder.string());
  ASSERT_TRUE(load.Loaded);
  EXPECT_EQ(load.WdlFiles, 35);
  EXPECT_EQ(load.DtzFiles, 0);

  TBoard board;
  // (A drawn position needs no distances: every move's is 0.)
  ASSERT_TRUE(SetPosition("8/8/8/4k3/8/8/3r4/3RK3 b - - 0 1", board));
  TTbRoot root;
  ASSERT_TRUE(TbRankRoot(board, true, root));
  EXPECT_EQ(root.Result, TbDraw);
  EXPECT_EQ(root.Count, 9);
  // Without the distances the clock is out of sight: the cursed win of a
  // clock of 90 still ranks as a win, with every winning move kept.
  ASSERT_TRUE(SetPosition("8/8/8/8/8/2k5/8/KR6 w - - 90 1", board));
  ASSERT_TRUE(TbRankRoot(board, true, root));
  EXPECT_FALSE(root.Dtz);
  EXPECT_EQ(root.Result, TbWin);
  EXPECT_EQ(root.Count, 12);
  RemoveFolder(folder);
}

TEST(RepeatedSinceZeroing, LooksOnlyAtTheReversibleRun) {
  TBoard board;
  ASSERT_TRUE(SetPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", board));
  // A repetition before the pawn move no longer counts after it.
  ApplyMoves(board, "e1d1 e8d8 d1e1 d8e8");
  EXPECT_TRUE(RepeatedSinceZeroing(board));
  ApplyMoves(board, "e2e3 e8d8");
  EXPECT_FALSE(RepeatedSinceZeroing(board));
  // A repetition earlier in the run counts even when the last position is new.
  ApplyMoves(board, "e1d1 d8e8 d1e1 e8d8 e1f1");
  EXPECT_TRUE(RepeatedSinceZeroing(board));
  // A FEN's clock claims more reversible moves than the history holds.
  ASSERT_TRUE(SetPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 40 1", board));
  EXPECT_FALSE(RepeatedSinceZeroing(board));
}

TEST(TablebaseLoad, PathsWithoutTablesLeaveThemOff) {
  REQUIRE_TABLES();
  TBoard board;
  ASSERT_TRUE(SetPosition("8/8/8/8/8/2k5/8/KR6 w - - 0 1", board));
  const TTbLoad on = TbLoad(TablePath);
  EXPECT_TRUE(on.Loaded);
  EXPECT_EQ(on.Largest, 4);
  EXPECT_EQ(TbLargest(), 4);
  EXPECT_EQ(on.WdlFiles, 35);
  EXPECT_EQ(on.DtzFiles, 35);
  EXPECT_EQ(TbLoadLine(TablePath, on), "info string Syzygy tablebases: 35 WDL and 35 DTZ tables found, up to 4 pieces");
  EXPECT_EQ(TbProbeWdl(board), TbWin);

  const std::string empty = testing::TempDir() + "no_tables_here";
  std::filesystem::create_directories(empty);
  for (const std::string& path : {std::string("/no/such/folder"), empty, std::string(""), std::string("<empty>")}) {
    // Each time from loaded tables, which the path must switch off.
    ASSERT_TRUE(TbLoad(TablePath).Loaded);
    const TTbLoad off = TbLoad(path);
    EXPECT_FALSE(off.Loaded) << path;
    EXPECT_EQ(TbLargest(), 0) << path;
    EXPECT_EQ(TbProbeWdl(board), TbFailed) << path;
    TTbRoot root;
    EXPECT_FALSE(TbRankRoot(board, true, root)) << path;
    EXPECT_EQ(TbLoadLine(path, off).rfind("info string Syzygy tablebases off: ", 0), 0u) << TbLoadLine(path, off);
  }
  EXPECT_EQ(TbLoadLine("", TbCurrent()), "info string Syzygy tablebases off: no path");
  EXPECT_EQ(TbLoadLine("/no/such/folder", TbCurrent()),
            "info string Syzygy tablebases off: no tables found in /no/such/folder");

  // Loading again after the switch-off works, and a table found in two
  // folders of the path counts once. On Windows the folders are separated
  // by ';', so that a drive letter's ':' does not split a folder.
#ifdef _WIN32
  const std::string missing = "C:\\no\\such\\folder", separator = ";";
#else
  const std::string missing = "/no/such/folder", separator = ":";
#endif
  const TTbLoad again = TbLoad(missing + separator + TablePath + separator + TablePath);
  EXPECT_TRUE(again.Loaded);
  EXPECT_EQ(again.WdlFiles, 35);
  EXPECT_EQ(TbProbeWdl(board), TbWin);
}

TEST(TablebaseLoad, ADamagedTableFailsItsProbesAndNothingElse) {
  REQUIRE_TABLES();
  const std::filesystem::path folder = testing::TempDir() + "damaged_tables";
  FreshFolder(folder);
  PlaceTable(std::filesystem::path(TablePath) / "KQvK.rtbw", folder / "KQvK.rtbw", false);
  {
    // The first 100 bytes of KRvK's table.
    std::FILE* in = std::fopen((std::filesystem::path(TablePath) / "KRvK.rtbw").string().c_str(), "rb");
    std::FILE* out = std::fopen((folder / "KRvK.rtbw").string().c_str(), "wb");
    ASSERT_TRUE(in != nullptr && out != nullptr);
    char head[100];
    ASSERT_EQ(std::fread(head, 1, sizeof head, in), sizeof head);
    std::fwrite(head, 1, sizeof head, out);
    std::fclose(in);
    std::fclose(out);
  }
  ASSERT_TRUE(TbLoad(folder.string()).Loaded);
  TBoard board;
  ASSERT_TRUE(SetPosition("8/8/8/8/8/2k5/8/KR6 w - - 0 1", board));
  EXPECT_EQ(TbProbeWdl(board), TbFailed);
  TTbRoot root;
  EXPECT_FALSE(TbRankRoot(board, true, root));
  ASSERT_TRUE(SetPosition("8/8/8/8/8/2k5/8/KQ6 w - - 0 1", board));
  EXPECT_EQ(TbProbeWdl(board), TbWin);
  RemoveFolder(folder);
}

TEST(TablebaseScores, WinsAndLossesHaveTheirOwnBand) {
  const struct {
    int Result, Ply;
    bool Rule50;
    int Score, Bound;
  } cases[] = {
      {TbWin, 1, true, TbWinScore - 1, BoundLower},
      {TbWin, 7, true, TbWinScore - 7, BoundLower},
      {TbLoss, 4, true, 4 - TbWinScore, BoundUpper},
      {TbDraw, 3, true, 0, BoundExact},
      {TbCursedWin, 3, true, 0, BoundExact},
      {TbBlessedLoss, 3, true, 0, BoundExact},
      {TbCursedWin, 3, false, TbWinScore - 3, BoundLower},
      {TbBlessedLoss, 3, false, 3 - TbWinScore, BoundUpper},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TbScore(c.Result, c.Ply, c.Rule50), c.Score) << c.Result << " " << c.Ply;
    EXPECT_EQ(TbBound(c.Result, c.Rule50), c.Bound) << c.Result;
  }
  // Every table score at any ply lies in the band: above any evaluation,
  // below any mate, and printed as centipawns.
  for (int ply = 1; ply <= 2 * MaxPly; ply++) {
    EXPECT_TRUE(IsTbScore(TbWinIn(ply)) && IsTbScore(TbLossIn(ply))) << ply;
    EXPECT_GT(TbWinIn(ply), TbWinThreshold);
    EXPECT_LT(TbWinIn(ply) + MaxPly, MateThreshold);
  }
  EXPECT_FALSE(IsTbScore(MateScore - 2));
  EXPECT_FALSE(IsTbScore(10000));
  EXPECT_EQ(ScoreText(TbWinIn(1)), " score cp 31799");
}

}  // namespace
