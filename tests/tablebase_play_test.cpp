// The tables at work in the program: won endings played out to mate within
// the 50-move rule, drawn ones held against a peer, hits counted from the
// search itself, and the same positions searched as before without them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "movegen/legalmoves.h"
#include "store/tablebase.h"
#include "engine_process.h"

namespace {

const std::string TablePath = VEXAL_SYZYGY_TEST_PATH;
constexpr int Reply = 20000 * SlowFactor;

bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

std::string FindPeer() {
  for (const char* path : {"/usr/games/stockfish", "/usr/bin/stockfish", "/usr/local/bin/stockfish"})
    if (std::filesystem::exists(path)) return path;
  return "";
}

// The game so far, judged in-process: the moves must be legal.
struct TGame {
  TBoard board;
  std::string fen, moves;
  int plies = 0;
  int longestClock = 0;
  bool Play(const std::string& move) {
    const Move m = FindLegalMove(board, move);
    if (m == 0) return false;
    TUndo undo;
    PlayMove(board, m, undo);
    moves += " " + move;
    plies++;
    if (board.Rule50 > longestClock) longestClock = board.Rule50;
    return true;
  }
  bool Over() {
    TMoveList legal;
    GenerateLegalMoves(board, legal);
    return legal.Count == 0;
  }
  std::string PositionLine() const { return "position fen " + fen + (moves.empty() ? "" : " moves" + moves); }
};

std::string AskMove(EngineProcess& e, const std::string& position, const std::string& go,
                    std::vector<std::string>* info = nullptr) {
  e.Send(position);
  e.Send(go);
  std::string line;
  if (!e.WaitFor("bestmove ", line, Reply, info)) return "";
  return line.substr(9, line.find(' ', 9) - 9);
}

class TablebasePlay : public testing::Test {
 protected:
  void SetUp() override {
    if (!TbCompiledIn()) {
      if (UnderCi()) FAIL() << "CI builds with the Fathom library";
      GTEST_SKIP() << "built without the Fathom library";
    }
    if (!std::filesystem::exists(std::filesystem::path(TablePath) / "KQvKR.rtbz")) {
      if (UnderCi()) FAIL() << "no Syzygy tables in " << TablePath;
      GTEST_SKIP() << "no Syzygy tables in " << TablePath;
    }
    ASSERT_TRUE(TbLoad(TablePath).Loaded);
    ASSERT_TRUE(engine.Start(VEXAL_BINARY));
    engine.Send("setoption name SyzygyPath value " + TablePath);
    std::string line;
    ASSERT_TRUE(engine.WaitFor("info string Syzygy", line, Reply)) << "the load is reported";
  }
  EngineProcess engine;
};

// Games of the engine (white, with the tables) against the peer (black,
// without them), from fresh tables on both sides.
class TablebaseGames : public TablebasePlay {
 protected:
  void SetUp() override {
    TablebasePlay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string peerPath = FindPeer();
    if (peerPath.empty()) GTEST_SKIP() << "stockfish is not installed";
    ASSERT_TRUE(peer.Start(peerPath));
  }
  // Plays up to plies half-moves; afterEngineMove looks at each position the
  // engine's move leaves.
  template <typename Check>
  void PlayOut(const char* fen, int plies, TGame& game, Check afterEngineMove) {
    game.fen = fen;
    ASSERT_TRUE(SetPosition(fen, game.board));
    engine.Send("ucinewgame");
    peer.Send("ucinewgame");
    while (!game.Over() && game.plies < plies) {
      const bool ours = game.board.SideToMove == White;
      const std::string move = AskMove(ours ? engine : peer, game.PositionLine(), "go nodes 20000");
      ASSERT_TRUE(game.Play(move)) << fen << ": " << move << " after" << game.moves;
      if (ours && !game.Over()) afterEngineMove(game);
    }
  }
  EngineProcess peer;
};

// The engine wins against the peer and mates before the 50-move rule could
// save the defender.
TEST_F(TablebaseGames, WonEndingsArePlayedOutToMate) {
  for (const char* fen : {"4k3/8/8/8/2r5/8/8/4K2Q w - - 0 1",      // KQvKR
                          "8/8/8/8/4k3/8/4p3/K6R w - - 0 1",       // KRvKP
                          "8/8/8/4k3/8/8/8/KBN5 w - - 0 1"}) {     // KBNvK
    TGame game;
    PlayOut(fen, 200, game, [](TGame&) {});
    EXPECT_TRUE(game.Over() && game.board.InCheck) << fen << " not mated:" << game.moves;
    EXPECT_LT(game.longestClock, 100) << fen << ": the 50-move rule would draw:" << game.moves;
  }
}

// Against the peer trying to win, the engine never steps into a position
// the tables call lost.
TEST_F(TablebaseGames, DrawnEndingsAreHeld) {
  for (const char* fen : {"8/8/4k3/8/8/3K4/3R4/5r2 w - - 0 1",     // KRvKR
                          "8/8/4k3/8/4p3/3K4/3B4/8 w - - 0 1"}) {  // KBvKP
    TGame game;
    PlayOut(fen, 80, game, [&](TGame& g) {
      TTbRoot after;
      ASSERT_TRUE(TbRankRoot(g.board, true, after)) << fen << g.moves;
      EXPECT_LE(after.Result, TbDraw) << fen << ": lost after" << g.moves;
    });
    EXPECT_FALSE(game.Over() && game.board.InCheck && game.board.SideToMove == White) << fen << game.moves;
  }
}

// The count of probes: the root's in a table position; the search's own
// where captures lead into the tables from five pieces; none without tables.
TEST_F(TablebasePlay, InfoLinesCountTheProbes) {
  auto lastInfo = [&](EngineProcess& e, const std::string& fen) {
    std::vector<std::string> info;
    AskMove(e, "position fen " + fen, "go depth 10", &info);
    return info.empty() ? std::string() : info.back();
  };
  auto hits = [](const std::string& line) {
    const size_t at = line.find(" tbhits ");
    return at == std::string::npos ? -1LL : std::stoll(line.substr(at + 8));
  };
  const std::string won = "4k3/8/8/8/2r5/8/8/4K2Q w - - 0 1";
  const std::string line = lastInfo(engine, won);
  EXPECT_GT(hits(line), 0) << line;
  EXPECT_NE(line.find(" score cp 31799 "), std::string::npos) << line;
  EXPECT_LT(line.find(" tbhits "), line.find(" pv ")) << line;
  // Five pieces: the root is beyond the tables, its captures are not.
  const std::string five = "8/8/4k3/3r4/3P4/8/1R6/K7 w - - 0 1";
  const std::string searched = lastInfo(engine, five);
  EXPECT_GT(hits(searched), 0) << searched;

  EngineProcess plain;
  ASSERT_TRUE(plain.Start(VEXAL_BINARY));
  for (const std::string& fen : {won, five}) {
    const std::string without = lastInfo(plain, fen);
    EXPECT_EQ(hits(without), -1) << without;
    EXPECT_EQ(without.find(" cp 31799 "), std::string::npos) << without;
  }
}

// Several threads probe side by side: the helpers' probes count too, and
// the answer is a move the tables keep.
TEST_F(TablebasePlay, ThreadsProbeTogether) {
  const char* fromEnv = std::getenv("VEXAL_TEST_THREADS");
  const std::string threads = fromEnv != nullptr ? fromEnv : "4";
  engine.Send("setoption name Threads value " + threads);
  for (const char* fen : {"8/8/4k3/3r4/3P4/8/1R6/K7 w - - 0 1", "8/5k2/8/3p4/3P4/2K5/8/4R3 w - - 0 1"}) {
    std::vector<std::string> info;
    const std::string move = AskMove(engine, std::string("position fen ") + fen, "go depth 14", &info);
    TBoard board;
    ASSERT_TRUE(SetPosition(fen, board));
    EXPECT_NE(FindLegalMove(board, move), 0u) << fen << ": " << move;
    ASSERT_FALSE(info.empty());
    EXPECT_NE(info.back().find(" tbhits "), std::string::npos) << info.back();
  }
}

}  // namespace
