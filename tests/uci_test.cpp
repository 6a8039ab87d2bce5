// The engine as a GUI sees it: the built program is started and driven
// through pipes, and only what it writes back is judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "book/key.h"
#include "movegen/legalmoves.h"
#include "engine/uci.h"
#include "search/strength.h"
#include "store/tablebase.h"
#include "engine_process.h"
#include "uci_reply.h"

namespace {

// How long a prompt answer may take: a reply to a command, or "bestmove"
// after "stop" (the search looks at its input every 1024 nodes).
constexpr int Prompt = 500 * SlowFactor;
// How long "readyok" may take while a search runs.
constexpr int ReadyDuringSearch = 20 * SlowFactor;

const char* const MateInOneFen = "k7/2P5/1K6/8/8/8/8/8 w - - 0 1";  // c7c8q and c7c8r mate

// Whether move is legal after the given position line, judged in-process.
bool LegalAfter(const std::string& positionLine, const std::string& move) {
  static TBoard board;
  HandleCommand(positionLine, board);
  return FindLegalMove(board, move) != 0;
}

TBoard& BoardOf(const std::string& fen) {
  static TBoard board;
  SetPosition(fen, board);
  return board;
}

// Coordinate text: two square names and an optional promotion letter.
bool IsMoveText(const std::string& t) {
  auto square = [&](size_t i) { return t[i] >= 'a' && t[i] <= 'h' && t[i + 1] >= '1' && t[i + 1] <= '8'; };
  if (t.size() != 4 && t.size() != 5) return false;
  return square(0) && square(2) && (t.size() == 4 || std::string("nbrq").find(t[4]) != std::string::npos);
}

// "bestmove MOVE" or "bestmove 0000", optionally with " ponder MOVE".
bool WellFormedBestMove(const std::string& line) {
  if (line.rfind("bestmove ", 0) != 0) return false;
  const std::string rest = line.substr(9);
  const size_t blank = rest.find(' ');
  const std::string best = rest.substr(0, blank);
  if (blank == std::string::npos) return best == "0000" || IsMoveText(best);
  return IsMoveText(best) && rest.compare(blank, 8, " ponder ") == 0 && IsMoveText(rest.substr(blank + 8));
}

// A decimal number, a carriage return and nothing else (the line feed is
// already taken off).
bool IsBareNumberWithCr(const std::string& line) {
  if (line.size() < 2 || line.back() != '\r') return false;
  const size_t digits = line[0] == '-' ? 1 : 0;
  if (digits + 1 >= line.size()) return false;
  for (size_t i = digits; i + 1 < line.size(); i++)
    if (line[i] < '0' || line[i] > '9') return false;
  return true;
}

class UciTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine.Start(VEXAL_BINARY)); }

  // Sends "isready" and expects "readyok" as the very next line.
  void ExpectReadyNext() {
    engine.Send("isready");
    std::string line;
    ASSERT_TRUE(engine.ReadLine(line, Prompt)) << "no reply to isready";
    EXPECT_EQ(line, "readyok");
  }

  // Sends a go line and returns the move of its "bestmove" line (with the
  // ponder part, if any); every line before it must be an info line.
  std::string Go(const std::string& goLine, int timeoutMs, long long* elapsed = nullptr) {
    const long long start = NowMs();
    engine.Send(goLine);
    return AwaitBestMove(timeoutMs, start, elapsed);
  }

  std::string AwaitBestMove(int timeoutMs, long long since = NowMs(), long long* elapsed = nullptr) {
    std::string line;
    std::vector<std::string> before;
    const bool answered = engine.WaitFor("bestmove ", line, timeoutMs, &before);
    if (elapsed) *elapsed = NowMs() - since;
    EXPECT_TRUE(answered) << "no bestmove within " << timeoutMs << " ms";
    for (const std::string& l : before) EXPECT_EQ(l.rfind("info ", 0), 0u) << l;
    EXPECT_TRUE(WellFormedBestMove(line)) << line;
    return answered ? line.substr(9) : std::string();
  }

  // Nothing but info lines may arrive within ms: the search must still run.
  void ExpectStillSearching(int ms) {
    for (const std::string& l : engine.Collect(ms)) EXPECT_EQ(l.rfind("info ", 0), 0u) << "early: " << l;
  }

  std::string Eval() {
    engine.Send("eval");
    std::string line;
    EXPECT_TRUE(engine.ReadLine(line, Prompt));
    return line;
  }

  EngineProcess engine;
};

TEST_F(UciTest, UciReplyIsExact) {
  engine.Send("uci");
  const std::string expected = ExpectedUciReply();
  std::string got, line;
  while (got.size() < expected.size() && engine.ReadLine(line, Prompt)) got += line + "\n";
  EXPECT_EQ(got, expected);
  ExpectReadyNext();
}

// A game from the start with the book on: book moves, each with its one
// info line, until the position leaves the book, then searches; a bad file
// is reported once when set, "go infinite" searches, and Chess960 games go
// without the book and say so once.
TEST_F(UciTest, OwnBookPlaysFromTheBookUntilThePositionLeavesIt) {
  const std::string path = testing::TempDir() + "vexal_uci_book_" + std::to_string(getpid()) + ".bin";
  {
    std::string bytes;
    auto entry = [&](const std::string& moves, int from, int to, int weight) {
      TBoard board;
      SetPosition(StartFen, board);
      ApplyMoves(board, moves);
      const u64 words[] = {BookKey(board), u64((from << 6) | to), u64(weight)};
      for (int shift = 56; shift >= 0; shift -= 8) bytes += char(words[0] >> shift);
      for (int i = 1; i < 3; i++) bytes += {char(words[i] >> 8), char(words[i])};
      bytes += std::string(4, '\0');
    };
    entry("", 12, 28, 7);           // e2e4
    entry("e2e4", 52, 36, 3);       // e7e5
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string line;
  engine.Send("setoption name BookFile value " + path + ".missing");
  ASSERT_TRUE(engine.ReadLine(line, Prompt));
  EXPECT_EQ(line.rfind("info string BookFile " + path + ".missing cannot be opened", 0), 0u) << line;
  engine.Send("setoption name BookFile value " + path);
  engine.Send("setoption name OwnBook value true");
  ExpectReadyNext();

  struct TStep {
    const char* Moves;
    const char* Book;  // the info line's move, or nullptr for a search
  };
  const TStep steps[] = {{"", "e2e4 weight 7"}, {"e2e4", "e7e5 weight 3"}, {"e2e4 e7e5", nullptr}};
  for (const TStep& step : steps) {
    engine.Send(std::string("position startpos moves ") + step.Moves);
    engine.Send("go wtime 2000 btime 2000");
    std::vector<std::string> before;
    ASSERT_TRUE(engine.WaitFor("bestmove ", line, 5000 * SlowFactor, &before)) << step.Moves;
    if (step.Book) {
      EXPECT_EQ(before, std::vector<std::string>{std::string("info string book move ") + step.Book}) << step.Moves;
      EXPECT_EQ(line, std::string("bestmove ").append(step.Book, 4));
    } else {
      for (const std::string& l : before) EXPECT_EQ(l.rfind("info string", 0), std::string::npos) << l;
    }
  }
  engine.Send("position startpos");
  engine.Send("go infinite");
  ExpectStillSearching(200);
  engine.Send("stop");
  AwaitBestMove(Prompt);

  engine.Send("setoption name UCI_Chess960 value true");
  engine.Send("position startpos");
  for (int round = 0; round < 2; round++) {
    engine.Send("go depth 1");
    std::vector<std::string> before;
    ASSERT_TRUE(engine.WaitFor("bestmove ", line, 5000 * SlowFactor, &before));
    EXPECT_EQ(std::count(before.begin(), before.end(), "info string the opening book is not used in Chess960 games"),
              round == 0 ? 1 : 0);
  }
  std::remove(path.c_str());
}

TEST_F(UciTest, UnknownAndMisspelledLinesGetNoReply) {
  const std::vector<std::string> ignored = {
      "",           "   ",        "\t",          "Isready",    "ISREADY",     "isready now",   "Uci",
      "uci now",    "stop",       "ponderhit",   "quit now",   "QUIT",        "Quit",          "eval now",
      "Go depth 3", "setoption",   "setoption name Hash", "setoption name Colour value red",
      "position",   "Position startpos",         "hello world", std::string(20000, 'x'),
  };
  for (const std::string& l : ignored) engine.Send(l);
  // Trimming: blanks, tabs and a carriage return around the word still count.
  engine.SendRaw("  isready\t\r\nisready\r\n");
  std::string line;
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(engine.ReadLine(line, Prompt));
    EXPECT_EQ(line, "readyok");
  }
  ExpectReadyNext();
  EXPECT_TRUE(engine.Running());
}

TEST(UciQuit, TrimmedQuitEndsTheProgramWithCodeZero) {
  // The input stays open: the end of input would end the program too.
  for (const char* quit : {"quit\n", "  quit \r\n", "\tquit\n"}) {
    EngineProcess engine;
    ASSERT_TRUE(engine.Start(VEXAL_BINARY));
    engine.SendRaw(std::string("isready\n") + quit);
    std::string line;
    EXPECT_TRUE(engine.ReadLine(line, Prompt));
    EXPECT_EQ(line, "readyok");
    EXPECT_EQ(engine.WaitExit(Prompt), 0) << '"' << quit << '"';
  }
}

TEST_F(UciTest, PositionLinesSetTheStartPosition) {
  engine.Send("position startpos");
  EXPECT_EQ(Eval(), "Score = 10");
  engine.Send(std::string("position fen ") + MateInOneFen);
  const std::string other = Eval();
  ASSERT_NE(other, "Score = 10") << "the test position must evaluate differently";
  for (const char* line : {"position startpos", "position startpos moves", "position startpos moves ",
                           "position anything else", "position fen short", "ucinewgame"}) {
    engine.Send(std::string("position fen ") + MateInOneFen);
    EXPECT_EQ(Eval(), other);
    engine.Send(line);
    EXPECT_EQ(Eval(), "Score = 10") << line;
  }
}

// Each position line is followed by a short timed search; the answer shows
// which moves were played. "0000" is the answer of a root with no move and
// of a line refused for a move that is not legal.
TEST_F(UciTest, PositionMovesArePlayedOnlyWhileLegal) {
  const std::string fen = std::string("position fen ") + MateInOneFen;
  struct Case {
    std::string before;  // a line sent first, or empty
    std::string position;
    std::set<std::string> answers;  // empty: any legal move
  } cases[] = {
      {"", "position startpos moves f2f3 e7e5 g2g4 d8h4", {"0000"}},
      {"", "position startpos moves f2f3 e7e5 g2g4 e1e3 d8h4", {"0000"}},
      {"", "position startpos moves f2f3 e7e5 g2g4 d8h4 e1f2", {"0000"}},
      {"", "position startpos moves e2e4 e7e5", {}},
      {"", "position startpos moves e2e4 e2e4 e7e5", {"0000"}},
      {"", fen + " moves c7c8q", {"0000"}},
      {"", fen + " moves c7c8r", {"0000"}},
      {"", fen + " moves c7c8n", {"a8b8"}},
      {"", fen + " moves c7c8b", {"a8b8"}},
      {"", fen + " moves c7c8", {"0000"}},
      {"", fen + " moves c7c8Q", {"0000"}},
      {"", fen + " moves c7c8qq", {"0000"}},
      {"", fen + "   moves   c7c8n    a8b8  ", {}},
      {"", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {"0000"}},
      // A refused FEN is never answered with a move of the previous position.
      {fen, "position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves c7c8q", {"0000"}},
  };
  for (const Case& c : cases) {
    if (!c.before.empty()) engine.Send(c.before);
    engine.Send(c.position);
    const std::string answer = Go("go wtime 2000 btime 2000", 2000 + Prompt);
    const std::string move = answer.substr(0, answer.find(' '));
    if (c.answers.empty())
      EXPECT_TRUE(LegalAfter(c.position, move)) << c.position << " -> " << answer;
    else
      EXPECT_EQ(c.answers.count(move), 1u) << c.position << " -> " << answer;
  }
}

// A legal game as long as wanted: two knights go out and back, so the
// position comes back every four moves.
std::string KnightShuffle(int moves, bool kingside = true) {
  static const char* const cycles[2][4] = {{"b1c3", "b8c6", "c3b1", "c6b8"}, {"g1f3", "g8f6", "f3g1", "f6g8"}};
  std::string text;
  for (int i = 0; i < moves; i++) text += std::string(" ") + cycles[kingside][i % 4];
  return text;
}

// Position lines of thousands of moves, some 20 kB, are read and played
// whole, past the size of the key history too; the side to move answers
// with a legal move.
TEST_F(UciTest, PositionLinesWithThousandsOfMoves) {
  const std::string tail = " e2e4 e7e5 g1f3 d7d6";  // each of its first moves changes the eval
  const std::string tailFen = "rnbqkbnr/ppp2ppp/3p4/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3";
  const std::string longFen = "r1bqk1nr/ppp1bppp/2np4/4p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 6";
  ASSERT_GT(5000, MaxGameMoves) << "the second line must outgrow the history";
  const struct {
    int moves;
    std::string line;
    std::string fen;  // where the line leads
  } cases[] = {
      {3900, "position startpos moves" + KnightShuffle(3896) + tail, tailFen},
      {5000, "position startpos moves" + KnightShuffle(3964) + tail + " f1c4 f8e7" + KnightShuffle(1030, false),
       longFen},
  };
  for (const auto& c : cases) {
    engine.Send("position fen " + c.fen);
    const std::string expected = Eval();
    engine.Send("position startpos");
    ASSERT_NE(Eval(), expected);
    engine.Send(c.line);
    EXPECT_EQ(Eval(), expected) << c.moves << " moves";
    const std::string answer = Go("go wtime 1000 btime 1000", 1000 + Prompt);
    EXPECT_NE(FindLegalMove(BoardOf(c.fen), answer.substr(0, answer.find(' '))), 0u)
        << c.moves << " moves -> " << answer;
  }
}

// A refused position is said in one line, and until a position is taken
// (a new game does not end it) every "go" answers at once with no move.
TEST_F(UciTest, RefusedPositionsAreAnsweredWithNoMove) {
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"position fen 4k3/8/8/8/8/8/8/8 w - - 0 1", "white has 0 kings, not one"},
      {"position fen 4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "white has 2 kings, not one"},
      {"position fen 4k3/8/8/8/8/8/8/4K2r b - - 0 1", "the side not to move (white) is in check"},
      {"position fen 4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on the first or the last rank"},
      {"position fen 4k3/8/8/8/8/NNNN4/NNNNNNN1/4K3 w - - 0 1", "white has 11 knights, more than 10 of one kind"},
      {"position fen 4k3/8/8/8/8/8/4K3 w - - 0 1", "the placement is not eight ranks of eight squares"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 - - - 0 1", "the side to move is not w or b"},
      {"position startpos moves e2e4 e7e5 e1e3", "move 3 of the list, e1e3, is not legal"},
  };
  for (const auto& c : cases) {
    engine.Send("position startpos");
    engine.Send(c.line);
    std::string line;
    ASSERT_TRUE(engine.ReadLine(line, Prompt)) << c.line;
    EXPECT_EQ(line, std::string("info string position refused: ") + c.reason);
    for (const char* next : {"go wtime 10000 btime 10000", "ucinewgame", "go infinite", "go depth 30"}) {
      engine.Send(next);
      if (std::string(next) == "ucinewgame") continue;
      const long long start = NowMs();
      ASSERT_TRUE(engine.ReadLine(line, Prompt)) << c.line;
      EXPECT_EQ(line, std::string("info string the last position was refused, so nothing is searched: ") + c.reason);
      ASSERT_TRUE(engine.ReadLine(line, Prompt)) << c.line;
      EXPECT_EQ(line, "bestmove 0000") << c.line << " / " << next;
      EXPECT_LE(NowMs() - start, 50 * SlowFactor);
    }
  }
  engine.Send("position startpos moves e2e4");
  EXPECT_TRUE(LegalAfter("position startpos moves e2e4", Go("go depth 2", Prompt).substr(0, 4)));
}

// Positions no game reaches, searched all the same: nine and ten pawns,
// ten queens a side, promotions past ten of a kind, castling rights without
// their rooks, odd counters, the side to move in check. Some keep even the
// first iteration busy for minutes, so each search is ended by "stop".
TEST_F(UciTest, UnlikelyPositionsAreSearched) {
  const char* const fens[] = {
      "4k3/pppppppp/pp6/8/8/PPPPPPPP/P7/4K3 w - - 0 1",
      "qqqqkqqq/qqq5/8/8/8/8/QQQ5/QQQQKQQQ w - - 0 1",
      "4rrrk/PPPPP1pp/8/QQQQQ3/QQQQQ3/8/PPPPP3/K7 w - - 0 1",
      "4rrrk/PPPP2pp/qqqqqqqq/QQQQQ3/QQQQQ3/8/PPPP4/K7 w - - 0 1",
      "7k/PPPPPP2/QQQQQ3/QQQQQ3/RRRRRRRR/RRBBBBBB/BBBBNNNN/K1NNNNNN b - - 0 1",
      "NNNNkNNN/8/8/8/8/8/8/NNNK4 b - - 0 1",
      "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1",
      "1nbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/1NBQKBN1 w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 150 0",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 999 99999",
      "4k3/8/8/8/8/8/8/4K2r w - - 0 1",
  };
  for (const char* fen : fens) {
    const std::string line = std::string("position fen ") + fen;
    engine.Send(line);
    engine.Send("go infinite");
    engine.Collect(300);
    engine.Send("stop");
    const std::string answer = AwaitBestMove(Prompt);
    const std::string move = answer.substr(0, answer.find(' '));
    TMoveList legal;
    GenerateLegalMoves(BoardOf(fen), legal);
    if (legal.Count == 0)
      EXPECT_EQ(move, "0000") << fen;
    else
      EXPECT_TRUE(LegalAfter(line, move)) << fen << " -> " << answer;
  }
}

// "go perft": the leaves below each root move, a blank line, the total and
// a blank line; the counts are the standard ones.
TEST_F(UciTest, GoPerftCountsEachRootMoveAndTheTotal) {
  const struct {
    const char* position;
    int depth;
    int rootMoves;
    u64 total;
  } cases[] = {
      {"position startpos", 3, 20, 8902},
      {"position startpos moves e2e4", 1, 20, 20},
      {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 48, 2039},
      {"position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 14, 43238},
      {"position fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 6, 9467},
      {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2, 0, 0},
      {"position startpos", 0, 0, 1},
  };
  for (const auto& c : cases) {
    engine.Send(c.position);
    engine.Send("go perft " + std::to_string(c.depth));
    std::string line;
    u64 sum = 0;
    int moves = 0;
    while (engine.ReadLine(line, 5000 * SlowFactor) && !line.empty()) {
      const size_t colon = line.find(": ");
      ASSERT_NE(colon, std::string::npos) << line;
      EXPECT_TRUE(IsMoveText(line.substr(0, colon))) << line;
      EXPECT_TRUE(LegalAfter(c.position, line.substr(0, colon))) << line;
      sum += std::stoull(line.substr(colon + 2));
      moves++;
    }
    EXPECT_EQ(line, "") << c.position;
    EXPECT_EQ(moves, c.rootMoves) << c.position;
    if (c.depth > 0) {
      EXPECT_EQ(sum, c.total) << c.position;
    }
    ASSERT_TRUE(engine.ReadLine(line, Prompt));
    EXPECT_EQ(line, "Nodes searched: " + std::to_string(c.total)) << c.position;
    ASSERT_TRUE(engine.ReadLine(line, Prompt));
    EXPECT_EQ(line, "");
  }
  for (const char* bad : {"go perft", "go perft -1", "go perft x", "go perft 65", "go perft 2 3"}) {
    engine.Send(bad);
    std::string line;
    ASSERT_TRUE(engine.ReadLine(line, Prompt)) << bad;
    EXPECT_EQ(line, "info string go perft needs one depth from 0 to 64") << bad;
  }
  ExpectReadyNext();
}

TEST_F(UciTest, EvalAndFvReportTheCurrentPosition) {
  EXPECT_EQ(Eval(), "Score = 10");  // no position line yet: the start position
  engine.Send("position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  std::string line;
  engine.Send("fv");
  ASSERT_TRUE(engine.ReadLine(line, Prompt));
  ASSERT_TRUE(IsBareNumberWithCr(line)) << line;
  EXPECT_GT(std::stoi(line), 500) << "a queen up";
  // After a stopped search the quiescence value must still be computed.
  engine.Send("go infinite");
  ExpectStillSearching(100);
  engine.Send("stop");
  AwaitBestMove(Prompt);
  engine.Send("fv");
  ASSERT_TRUE(engine.ReadLine(line, Prompt));
  ASSERT_TRUE(IsBareNumberWithCr(line)) << line;
  EXPECT_GT(std::stoi(line), 500);
}

TEST_F(UciTest, TimedSearchAnswersALegalMoveWithinItsAllowance) {
  engine.Send("position startpos moves e2e4");
  long long elapsed = 0;
  const std::string answer = Go("go wtime 60000 btime 60000", 15000 + Prompt, &elapsed);
  EXPECT_LE(elapsed, 15000 + Prompt);  // the larger allowance: btime / 4
  EXPECT_TRUE(LegalAfter("position startpos moves e2e4", answer.substr(0, 4))) << answer;
}

// What the info lines of a search said, and its answer.
struct TSearchTrace {
  std::vector<std::string> info;  // the "info depth" lines, in order
  std::string best;
  long long elapsed = 0;
  int LastDepth() const { return info.empty() ? 0 : Number(info.back(), "depth"); }
  long long LastNodes() const { return info.empty() ? 0 : Number(info.back(), "nodes"); }
  std::string LastScore() const {
    if (info.empty()) return "";
    const size_t at = info.back().find(" score ");
    const std::string rest = info.back().substr(at + 7);
    return rest.substr(0, rest.find(' ', rest.find(' ') + 1));
  }
  static long long Number(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + " ");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + key.size() + 2));
  }
};

class LimitsTest : public UciTest {
 protected:
  TSearchTrace Search(const std::string& position, const std::string& go, int timeoutMs) {
    engine.Send(position);
    TSearchTrace t;
    const long long start = NowMs();
    engine.Send(go);
    std::string line;
    std::vector<std::string> before;
    EXPECT_TRUE(engine.WaitFor("bestmove ", line, timeoutMs, &before)) << go;
    t.elapsed = NowMs() - start;
    for (const std::string& l : before)
      if (l.rfind("info depth ", 0) == 0) t.info.push_back(l);
    t.best = line.size() > 9 ? line.substr(9, line.find(' ', 9) - 9) : "";
    return t;
  }
};

const char* const Kiwipete = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Each limit alone and with the others: the search ends where the first
// one is reached, and a search with a limit reports every iteration.
TEST_F(LimitsTest, EachLimitEndsTheSearchWhereItSays) {
  struct Case {
    const char* go;
    int depth;        // the last line's depth, when the search is depth-bound
    long long nodes;  // the last line's node count, when node-bound
  } cases[] = {
      {"go depth 1", 1, 0},
      {"go depth 7", 7, 0},
      {"go depth 12 wtime 600000 btime 600000", 12, 0},
      {"go nodes 20000", 0, 20000},
      {"go nodes 123457", 0, 123457},
      {"go nodes 60000 movetime 60000", 0, 60000},
      {"go depth 6 nodes 100000000", 6, 0},
  };
  for (const Case& c : cases) {
    const TSearchTrace t = Search(Kiwipete, c.go, 20000 * SlowFactor);
    ASSERT_FALSE(t.info.empty()) << c.go;
    if (c.depth > 0) {
      for (size_t i = 0; i < t.info.size(); i++)
        EXPECT_EQ(TSearchTrace::Number(t.info[i], "depth"), int(i) + 1) << t.info[i];
      EXPECT_EQ(t.LastDepth(), c.depth) << c.go;
    }
    if (c.nodes > 0) {
      EXPECT_EQ(t.LastNodes(), c.nodes) << c.go;
    }
    EXPECT_TRUE(LegalAfter(Kiwipete, t.best)) << c.go << ": " << t.best;
  }
  // A node count below the first iteration's: it still finishes.
  const TSearchTrace one = Search(Kiwipete, "go nodes 1", Prompt);
  ASSERT_EQ(one.info.size(), 1u);
  EXPECT_EQ(one.LastDepth(), 1);
}

// A node-limited search from an emptied table is the same search each time.
TEST_F(LimitsTest, NodeLimitedSearchesRepeatToTheNode) {
  std::set<std::string> answers;
  for (const char* reset : {"ucinewgame", "setoption name Clear Hash", "ucinewgame"}) {
    engine.Send(reset);
    const TSearchTrace t = Search(Kiwipete, "go nodes 250000", 20000 * SlowFactor);
    ASSERT_FALSE(t.info.empty());
    EXPECT_EQ(t.LastNodes(), 250000);
    answers.insert(t.best + " after " + std::to_string(t.LastNodes()));
  }
  // Both the 64-bit and the 32-bit program run this test: the answer is
  // pinned, so the two builds agree on it.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(*answers.begin(), "d5e6 after 250000");
}

TEST_F(LimitsTest, MoveTimeEndsTheSearchAfterTheMoveTimeLessTheOverhead) {
  if (!VEXAL_FULL_SPEED_BUILD) GTEST_SKIP() << "timing needs the full-speed program";
  struct Case {
    const char* overhead;
    int moveTime, expected;
  } cases[] = {{"30", 600, 570}, {"300", 600, 300}, {"0", 400, 400}};
  for (const Case& c : cases) {
    engine.Send(std::string("setoption name Move Overhead value ") + c.overhead);
    // The best of three runs, so that a moment of a loaded machine does not
    // count against the engine; no run may end early.
    long long fastest = 1 << 30;
    for (int run = 0; run < 3 && fastest > c.expected + 25; run++) {
      const TSearchTrace t = Search("position startpos", "go movetime " + std::to_string(c.moveTime), 5000);
      EXPECT_GE(t.elapsed, c.expected - 5) << c.overhead;
      EXPECT_FALSE(t.info.empty());
      fastest = std::min(fastest, t.elapsed);
    }
    EXPECT_LE(fastest, c.expected + 25) << c.overhead;
  }
}

// mate M ends the search at the first iteration that proves a mate in at
// most M moves; a longer mate goes on to the other limits.
TEST_F(LimitsTest, MateLimitStopsAtAProvenMate) {
  struct Case {
    const char* fen;
    int moves;
  } cases[] = {
      {"7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 1},
      {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 2},
      {"k7/8/2K5/8/8/8/8/6Q1 w - - 0 1", 2},
      {"1k6/8/8/2K5/8/8/8/6Q1 w - - 0 1", 3},
      {"1k6/8/8/8/2K5/8/8/6Q1 w - - 0 1", 4},
  };
  for (const Case& c : cases) {
    const std::string position = std::string("position fen ") + c.fen;
    const TSearchTrace t = Search(position, "go mate " + std::to_string(c.moves), 20000 * SlowFactor);
    EXPECT_EQ(t.LastScore(), "mate " + std::to_string(c.moves)) << c.fen;
    EXPECT_TRUE(LegalAfter(position, t.best)) << c.fen;
    // One move less is not enough: the search runs into its depth limit.
    const TSearchTrace shorter =
        Search(position, "go depth 9 mate " + std::to_string(c.moves - 1), 20000 * SlowFactor);
    if (c.moves > 1) {
      EXPECT_EQ(shorter.LastDepth(), 9) << c.fen;
    }
  }
}

TEST_F(LimitsTest, SearchMovesRestrictTheRootMoves) {
  struct Case {
    const char* go;
    std::set<std::string> allowed;  // empty: any legal move
  } cases[] = {
      {"go depth 6 searchmoves a2a3", {"a2a3"}},
      {"go depth 6 searchmoves h2h3 a2a3", {"h2h3", "a2a3"}},
      {"go searchmoves b1a3 depth 5", {"b1a3"}},
      {"go depth 5 searchmoves e2e5 h7h5 zz", {}},
      {"go depth 5 searchmoves", {}},
  };
  for (const Case& c : cases) {
    const TSearchTrace t = Search("position startpos", c.go, 20000 * SlowFactor);
    EXPECT_TRUE(LegalAfter("position startpos", t.best)) << c.go;
    if (c.allowed.empty()) continue;
    EXPECT_EQ(c.allowed.count(t.best), 1u) << c.go << ": " << t.best;
    for (const std::string& l : t.info) EXPECT_EQ(c.allowed.count(l.substr(l.find(" pv ") + 4, 4)), 1u) << l;
  }
}

// "go" alone and "go infinite" with a limit hold their answer for "stop".
TEST_F(LimitsTest, UnboundedAndInfiniteSearchesWaitForStop) {
  for (const char* go : {"go", "go infinite depth 3", "go infinite nodes 5000", "go infinite mate 1"}) {
    engine.Send("position fen 7k/8/5K2/8/8/8/8/6Q1 w - - 0 1");
    engine.Send(go);
    ExpectStillSearching(300);
    engine.Send("isready");
    std::string line;
    ASSERT_TRUE(engine.WaitFor("readyok", line, ReadyDuringSearch + Prompt)) << go;
    const long long start = NowMs();
    engine.Send("stop");
    ASSERT_TRUE(engine.WaitFor("bestmove ", line, Prompt)) << go;
    EXPECT_LE(NowMs() - start, Prompt) << go;
    EXPECT_EQ(line.substr(0, 13), "bestmove g1g7") << go;
  }
}

// The strength options set but not in force search the very tree of a
// program without them; in force, a level's search ends at its node budget
// (a Skill Level below 20 through the same mechanism), among several lines,
// and still within the clock.
TEST_F(LimitsTest, StrengthLevelsLimitTheSearchOnlyWhenInForce) {
  const long long kiwipeteDepth9 = 152418;
  EXPECT_EQ(Search(Kiwipete, "go depth 9", 20000 * SlowFactor).LastNodes(), kiwipeteDepth9);
  engine.Send("setoption name UCI_Elo value 2000");
  engine.Send("setoption name Skill Level value 20");
  engine.Send("setoption name UCI_LimitStrength value false");
  engine.Send("ucinewgame");  // the same tree needs the same empty table
  EXPECT_EQ(Search(Kiwipete, "go depth 9", 20000 * SlowFactor).LastNodes(), kiwipeteDepth9);

  const char* const options[] = {"setoption name Skill Level value 0", "setoption name UCI_LimitStrength value true",
                                  "setoption name UCI_Elo value 1500", "setoption name UCI_Elo value 2850"};
  const int elos[] = {EloOfSkillLevel(0), 2000, 1500, 2850};
  for (int k = 0; k < 4; k++) {
    engine.Send(options[k]);
    const TStrength level = StrengthOfElo(elos[k]);
    if (level.Nodes < 1000000) {
      const TSearchTrace t = Search(Kiwipete, "go depth 60", 20000 * SlowFactor);
      // The first iteration always finishes, whatever the budget.
      const bool withinBudget = t.LastNodes() <= static_cast<long long>(level.Nodes);
      EXPECT_TRUE(withinBudget || t.LastDepth() == 1) << options[k] << ": " << t.info.back();
      EXPECT_TRUE(LegalAfter(Kiwipete, t.best)) << options[k];
      bool severalLines = false;
      for (const std::string& l : t.info) severalLines = severalLines || l.find(" multipv 4 ") != std::string::npos;
      EXPECT_EQ(severalLines, level.Lines == 4) << options[k];
    }
    // However large the budget, the clock still holds.
    const TSearchTrace clocked = Search(Kiwipete, "go wtime 300 btime 300", 20000 * SlowFactor);
    EXPECT_LE(clocked.elapsed, 300 + Prompt) << options[k];
    EXPECT_TRUE(LegalAfter(Kiwipete, clocked.best)) << options[k];
  }
}

// A Hash the machine cannot give (here a program held to 1 GiB of address
// space): the engine takes what it can, says so in one line, and goes on.
TEST_F(LimitsTest, HashBeyondTheMachineFallsBackAndSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit in a limited address space";
#endif
  EngineProcess small;
  ASSERT_TRUE(small.Start(VEXAL_BINARY, {}, 1LL << 30));
  const std::string max = std::to_string(sizeof(void*) == 8 ? 32768 : 2048);
  small.Send("setoption name Hash value " + max);
  small.Send("isready");
  std::vector<std::string> before;
  std::string line;
  ASSERT_TRUE(small.WaitFor("readyok", line, 20000 * SlowFactor, &before));
  ASSERT_EQ(before.size(), 1u);
  const std::string head = "info string Hash " + max + " MiB cannot be had here: the table has ";
  ASSERT_EQ(before[0].rfind(head, 0), 0u) << before[0];
  const int got = std::stoi(before[0].substr(head.size()));
  EXPECT_GE(got, 128) << before[0];
  EXPECT_LT(got, 1024) << before[0];
  small.Send("position startpos");
  small.Send("go nodes 30000");
  ASSERT_TRUE(small.WaitFor("bestmove ", line, 20000 * SlowFactor));
  small.Send("setoption name Hash value 16");
  small.Send("isready");
  ASSERT_TRUE(small.ReadLine(line, Prompt));
  EXPECT_EQ(line, "readyok");
}

// The lines of one iteration of a multi-line search, by their number.
struct TLine {
  int depth = 0, number = 0;
  std::string score, first;
};

TLine ParseLine(const std::string& l) {
  TLine t;
  t.depth = int(TSearchTrace::Number(l, "depth"));
  t.number = int(TSearchTrace::Number(l, "multipv"));
  const size_t at = l.find(" score ") + 7;
  t.score = l.substr(at, l.find(' ', l.find(' ', at) + 1) - at);
  const size_t pv = l.find(" pv ");
  t.first = pv == std::string::npos ? "" : l.substr(pv + 4, l.find(' ', pv + 4) - pv - 4);
  return t;
}

// A score as one number for comparing lines: mates far above centipawns.
int Value(const std::string& score) {
  const int n = std::stoi(score.substr(score.find(' ') + 1));
  if (score.rfind("mate", 0) == 0) return n > 0 ? 100000 - n : -100000 - n;
  return n;
}

class MultiPvTest : public LimitsTest {
 protected:
  // The lines of every iteration of a search, grouped by depth.
  std::vector<std::vector<TLine>> Iterations(const TSearchTrace& t) {
    std::vector<std::vector<TLine>> out;
    for (const std::string& l : t.info) {
      const TLine line = ParseLine(l);
      if (out.empty() || out.back().front().depth != line.depth) out.emplace_back();
      out.back().push_back(line);
    }
    return out;
  }
};

TEST_F(MultiPvTest, EachIterationPrintsTheBestLinesInOrder) {
  struct Case {
    const char* position;
    const char* go;
    int lines;
  } cases[] = {
      {"position startpos", "go depth 7", 3},
      {Kiwipete, "go depth 6", 3},
      // More lines asked than moves allowed: one line a move.
      {"position startpos", "go depth 5 searchmoves e2e4 d2d4", 2},
      {"position fen 7k/8/8/8/8/8/8/K6q w - - 0 1", "go depth 5", 2},
  };
  engine.Send("setoption name MultiPV value 3");
  for (const Case& c : cases) {
    engine.Send("ucinewgame");
    const TSearchTrace t = Search(c.position, c.go, 20000 * SlowFactor);
    const auto iterations = Iterations(t);
    ASSERT_FALSE(iterations.empty()) << c.go;
    for (const auto& lines : iterations) {
      ASSERT_EQ(int(lines.size()), c.lines) << c.position << " depth " << lines.front().depth;
      std::set<std::string> firsts;
      for (int i = 0; i < c.lines; i++) {
        EXPECT_EQ(lines[i].number, i + 1);
        firsts.insert(lines[i].first);
        if (i > 0) {
          EXPECT_LE(Value(lines[i].score), Value(lines[i - 1].score)) << c.position;
        }
      }
      EXPECT_EQ(int(firsts.size()), c.lines) << c.position;
    }
    EXPECT_EQ(t.best, iterations.back().front().first) << c.position;
  }
  engine.Send("setoption name MultiPV value 1");
}

// The one mate in one comes first, the moves that do not mate after it.
TEST_F(MultiPvTest, TheOnlyMateLeadsAndTheRestScoreInCentipawns) {
  engine.Send("setoption name MultiPV value 4");
  const TSearchTrace t = Search("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 5", 20000 * SlowFactor);
  const auto lines = Iterations(t).back();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].score, "mate 1");
  EXPECT_EQ(lines[0].first, "d1d8");
  for (size_t i = 1; i < lines.size(); i++) EXPECT_EQ(lines[i].score.rfind("cp ", 0), 0u) << lines[i].score;
  engine.Send("setoption name MultiPV value 1");
}

// Each line's score is its move's own: a single-line search of that move
// alone from an emptied table comes to nearly the same score, where a
// bound left from failing low against the best line would lie far below.
TEST_F(MultiPvTest, EveryLineScoresItsMoveExactly) {
  const char* const positions[] = {
      "position startpos",
      Kiwipete,
      "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
      "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "position fen 2r3k1/1p3ppp/p3p3/3pP3/P2P1P2/1P3K2/6PP/2R5 w - - 0 30",
  };
  // Measured: most lines lie within 40 cp of their move searched alone, the
  // largest seen 68 cp; a fail-low bound lies at or below the best line's
  // score wherever the move is worse, often hundreds below its own.
  constexpr int Margin = 100;
  int worst = 0;
  for (const char* position : positions) {
    engine.Send("setoption name MultiPV value 4");
    engine.Send("ucinewgame");
    const auto lines = Iterations(Search(position, "go depth 10", 60000 * SlowFactor)).back();
    engine.Send("setoption name MultiPV value 1");
    for (const TLine& line : lines) {
      engine.Send("ucinewgame");
      const TSearchTrace alone = Search(position, "go depth 10 searchmoves " + line.first, 60000 * SlowFactor);
      ASSERT_FALSE(alone.info.empty());
      const int difference = std::abs(Value(alone.LastScore()) - Value(line.score));
      worst = std::max(worst, difference);
      EXPECT_LE(difference, Margin) << position << " " << line.first << ": " << line.score << " alone "
                                    << alone.LastScore();
    }
  }
  std::printf("largest difference between a line and its move searched alone: %d cp\n", worst);
}

TEST_F(MultiPvTest, StopEndsAnInfiniteMultiLineAnalysisAtOnce) {
  engine.Send("setoption name MultiPV value 4");
  engine.Send(Kiwipete);
  engine.Send("go infinite");
  ExpectStillSearching(1000);
  const long long start = NowMs();
  engine.Send("stop");
  std::string line;
  ASSERT_TRUE(engine.WaitFor("bestmove ", line, Prompt));
  EXPECT_LE(NowMs() - start, 50 * SlowFactor);
  engine.Send("setoption name MultiPV value 1");
}

TEST_F(UciTest, PonderOptionDecidesThePonderMove) {
  EXPECT_NE(Go("go wtime 3000 btime 3000", 3000 + Prompt).find(" ponder "), std::string::npos);
  engine.Send("setoption name Ponder value false");
  EXPECT_EQ(Go("go wtime 3000 btime 3000", 3000 + Prompt).find(" ponder "), std::string::npos);
  engine.Send("setoption name PONDER value TRUE");
  EXPECT_NE(Go("go wtime 3000 btime 3000", 3000 + Prompt).find(" ponder "), std::string::npos);
}

// Castling through the pipes with UCI_Chess960 off and on: the moves of a
// position line reach the position of the FEN beside them (a token that is
// not a castling in that notation refuses the line), and the one mating move of a
// position comes back as "bestmove" and leads the line of the last info.
TEST_F(UciTest, Chess960OptionDecidesHowCastlingIsWritten) {
  const std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6";
  const std::string beforeCastling = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  const std::string afterCastling = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4";
  const std::string rooksOnBAndG = "position fen 1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w GBgb - 0 1 moves ";
  struct Case {
    bool chess960;
    std::string position;
    std::string reached;  // FEN, or the refusal
  } cases[] = {
      {false, italian + " e1g1", afterCastling},
      {false, italian + " e1h1 a7a6", "info string position refused: move 7 of the list, e1h1, is not legal"},
      {false, rooksOnBAndG + "e1b1 e8g8", "1r3rk1/1p4p1/8/8/8/8/1P4P1/2KR2R1 w - - 2 2"},
      {false, "position fen 4k3/8/8/8/8/8/8/5K1R w H - 0 1 moves f1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
      {false, "position fen 4k3/8/8/8/8/8/8/5K1R w H - 0 1 moves f1g1", "4k3/8/8/8/8/8/8/6KR b - - 1 1"},
      {true, italian + " e1h1", afterCastling},
      {true, italian + " e1g1 a7a6", "info string position refused: move 7 of the list, e1g1, is not legal"},
      {true, rooksOnBAndG + "e1b1 e8g8", "1r3rk1/1p4p1/8/8/8/8/1P4P1/2KR2R1 w - - 2 2"},
      {true, "position fen 4k3/8/8/8/8/8/8/5K1R w H - 0 1 moves f1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
  };
  engine.Send("position fen " + beforeCastling);
  const std::string unmoved = Eval();
  engine.Send("position fen " + afterCastling);
  ASSERT_NE(Eval(), unmoved) << "castled and uncastled must evaluate differently";
  for (const Case& c : cases) {
    engine.Send(std::string("setoption name UCI_Chess960 value ") + (c.chess960 ? "true" : "false"));
    engine.Send(c.position);
    if (c.reached.rfind("info string", 0) == 0) {
      std::string line;
      EXPECT_TRUE(engine.ReadLine(line, Prompt));
      EXPECT_EQ(line, c.reached) << c.chess960 << " " << c.position;
      continue;
    }
    const std::string got = Eval();
    engine.Send("position fen " + c.reached);
    EXPECT_EQ(got, Eval()) << c.chess960 << " " << c.position;
  }

  struct Mate {
    bool chess960;
    const char* fen;
    const char* move;
  } mates[] = {
      {false, "8/8/8/8/8/1PPk1P2/1P3P2/R3K1N1 w Q - 0 1", "e1c1"},
      {true, "8/8/8/8/8/1PPk1P2/1P3P2/R3K1N1 w Q - 0 1", "e1a1"},
      {false, "4rkr1/4p1p1/8/8/2B5/8/8/6KR w H - 0 1", "g1h1"},
      {true, "4rkr1/4p1p1/8/8/2B5/8/8/6KR w H - 0 1", "g1h1"},
  };
  for (const Mate& m : mates) {
    engine.Send(std::string("setoption name UCI_Chess960 value ") + (m.chess960 ? "true" : "false"));
    engine.Send(std::string("position fen ") + m.fen);
    engine.Send("go depth 4");
    std::string line;
    std::vector<std::string> before;
    ASSERT_TRUE(engine.WaitFor("bestmove ", line, 5000 * SlowFactor, &before)) << m.fen;
    EXPECT_EQ(line, std::string("bestmove ") + m.move) << m.chess960 << " " << m.fen;
    ASSERT_FALSE(before.empty()) << m.fen;
    const std::string& last = before.back();
    EXPECT_NE(last.find(std::string(" pv ") + m.move), std::string::npos) << last;
  }
}

TEST_F(UciTest, HashResizeKeepsTheEngineAnswering) {
  for (const char* line : {"setoption name Hash value 128", "setoption NAME HASH VALUE 16", "setoption name Hash value 0",
                           "setoption name Hash value 99999999999999999999", "setoption name Hash value -3"}) {
    engine.Send(line);
    ExpectReadyNext();
  }
  Go("go wtime 1000 btime 1000", 1000 + Prompt);
}

TEST_F(UciTest, InfiniteSearchAnswersOnlyAfterStopAndPromptly) {
  engine.Send("position startpos");
  engine.Send("go infinite");
  ExpectStillSearching(500);
  const long long sent = NowMs();
  engine.Send("stop");
  long long delay = 0;
  const std::string answer = AwaitBestMove(Prompt, sent, &delay);
  EXPECT_TRUE(LegalAfter("position startpos", answer.substr(0, 4))) << answer;
  RecordProperty("stop_to_bestmove_ms", int(delay));
  std::printf("stop -> bestmove: %lld ms\n", delay);
  EXPECT_LE(delay, Prompt);
}

TEST_F(UciTest, PonderSearchWaitsForTheGui) {
  // "stop" ends a ponder search at once.
  engine.Send("go ponder wtime 60000 btime 60000");
  ExpectStillSearching(300);
  engine.Send("stop");
  AwaitBestMove(Prompt);
  // After "ponderhit" the clock allowance counts from the start of the
  // ponder search: here 100 ms, long spent, so the answer comes at once.
  engine.Send("position startpos moves e2e4");
  engine.Send("go ponder wtime 3000 btime 3000");
  ExpectStillSearching(400);
  const long long sent = NowMs();
  engine.Send("ponderhit");
  long long delay = 0;
  AwaitBestMove(Prompt, sent, &delay);
  EXPECT_LE(delay, Prompt);
}

// During a search "isready" is answered and every other line but the
// control words is dropped.
TEST_F(UciTest, LinesDuringASearchAreDroppedButIsreadyIsAnswered) {
  engine.Send("go infinite");
  engine.Send("uci");
  engine.Send("isready");
  engine.Send("eval");
  int ready = 0;
  for (const std::string& l : engine.Collect(300)) {
    if (l == "readyok")
      ready++;
    else
      EXPECT_EQ(l.rfind("info ", 0), 0u) << "early: " << l;
  }
  EXPECT_EQ(ready, 1);
  engine.Send("stop");
  AwaitBestMove(Prompt);
  ExpectReadyNext();
}

// "quit" ends the program at any time: a search stops at once, its answer
// is written, and the program ends with code 0, while the input stays open.
TEST(UciQuit, QuitDuringASearchAnswersAndEndsTheProgram) {
  const struct {
    const char* what;
    const char* position;
    const char* go;
  } cases[] = {
      {"go infinite", "position startpos", "go infinite"},
      {"go ponder", "position startpos moves e2e4", "go ponder wtime 60000 btime 60000"},
      {"a timed search", "position startpos", "go wtime 600000 btime 600000"},
      // Out of iterations at once, holding its answer for the GUI.
      {"a finished go infinite", "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go infinite"},
  };
  for (const auto& c : cases) {
    EngineProcess engine;
    ASSERT_TRUE(engine.Start(VEXAL_BINARY));
    engine.Send(c.position);
    engine.Send(c.go);
    for (const std::string& l : engine.Collect(300)) EXPECT_EQ(l.rfind("info ", 0), 0u) << c.what << ": " << l;
    const long long sent = NowMs();
    engine.Send("quit");
    std::string best;
    std::vector<std::string> before;
    EXPECT_TRUE(engine.WaitFor("bestmove ", best, Prompt, &before)) << c.what;
    const long long answered = NowMs() - sent;
    EXPECT_TRUE(WellFormedBestMove(best)) << c.what << ": " << best;
    for (const std::string& l : before) EXPECT_EQ(l.rfind("info ", 0), 0u) << c.what << ": " << l;
    EXPECT_EQ(engine.WaitExit(Prompt), 0) << c.what;
    const long long ended = NowMs() - sent;
    EXPECT_LE(answered, Prompt) << c.what;
    EXPECT_EQ(engine.RawOutputWithin(0), "") << c.what << ": nothing after the answer";
    RecordProperty(std::string("quit_to_exit_ms ") + c.what, int(ended));
    std::printf("%s: quit -> bestmove %lld ms, -> exit %lld ms\n", c.what, answered, ended);
  }
}

// A search under a clock prints every iteration it finishes, the depths
// growing one by one from 1; only the last line may repeat the depth before
// it, when the search went on past it: that line shows the time and nodes
// of the answer.
TEST_F(LimitsTest, EveryTimedMoveComesWithAnInfoLine) {
  const char* const clocks[] = {"go wtime 30 btime 30", "go wtime 60 btime 60",  "go wtime 150 btime 150",
                                "go wtime 400 btime 400", "go wtime 2000 btime 2000 winc 20 binc 20"};
  const char* const positions[] = {"position startpos", Kiwipete,
                                   "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
  for (const char* position : positions) {
    for (const char* go : clocks) {
      const TSearchTrace t = Search(position, go, 2000 + Prompt);
      ASSERT_FALSE(t.info.empty()) << position << " / " << go << ": no info line";
      EXPECT_GE(t.LastDepth(), 1) << t.info.back();
      EXPECT_EQ(TSearchTrace::Number(t.info[0], "depth"), 1) << t.info[0];
      for (size_t i = 1; i < t.info.size(); i++) {
        const long long depth = TSearchTrace::Number(t.info[i], "depth");
        const long long before = TSearchTrace::Number(t.info[i - 1], "depth");
        if (i + 1 == t.info.size() && depth == before) {
          EXPECT_GE(TSearchTrace::Number(t.info[i], "nodes"), TSearchTrace::Number(t.info[i - 1], "nodes"));
          EXPECT_GE(TSearchTrace::Number(t.info[i], "time"), TSearchTrace::Number(t.info[i - 1], "time"));
        } else {
          EXPECT_EQ(depth, before + 1) << t.info[i];
        }
      }
    }
  }
}

// The final line, where nothing depends on the clock: an infinite search
// reads one waiting line per look at its input (every 1024 nodes), so the
// "stop" behind a dozen "isready" ends it near 13000 nodes, within its
// first ten iterations. It has printed each finished iteration and, last,
// the line of the move it answers again with the count at the answer.
TEST_F(LimitsTest, AnInfiniteSearchStoppedEarlyReportsItsLastIteration) {
  engine.Send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  engine.Send("isready");
  std::string started;
  ASSERT_TRUE(engine.WaitFor("readyok", started, 20000 * SlowFactor));
  engine.Send("go infinite");
  // Past the first iterations, well before the tenth. Stopped on its second
  // line, not after a fixed pause: on a loaded machine the first iteration
  // may not have finished by then, and a search stopped inside it prints
  // no line at all.
  std::vector<std::string> before;
  std::string second;
  ASSERT_TRUE(engine.WaitFor("info depth 2 ", second, 20000 * SlowFactor, &before));
  before.push_back(second);
  std::string input;
  for (int i = 0; i < 12; i++) input += "isready\n";
  engine.SendRaw(input + "stop\n");
  std::string best;
  ASSERT_TRUE(engine.WaitFor("bestmove ", best, 5000 * SlowFactor, &before));
  std::vector<std::string> info;
  int ready = 0;
  for (const std::string& l : before) {
    if (l == "readyok")
      ready++;
    else
      info.push_back(l);
  }
  EXPECT_EQ(ready, 12);
  ASSERT_GE(info.size(), 2u) << (info.empty() ? std::string("no info line") : info.back());
  const std::string& last = info.back();
  const int depth = int(TSearchTrace::Number(last, "depth"));
  EXPECT_EQ(depth, TSearchTrace::Number(info[info.size() - 2], "depth")) << last;
  EXPECT_EQ(size_t(depth), info.size() - 1) << last;
  EXPECT_LT(depth, 10) << last;
  EXPECT_GT(TSearchTrace::Number(last, "nodes"), TSearchTrace::Number(info[info.size() - 2], "nodes")) << last;
  const std::string move = best.substr(9, best.find(' ', 9) - 9);
  const size_t pv = last.find(" pv ");
  ASSERT_NE(pv, std::string::npos) << last;
  EXPECT_EQ(last.substr(pv + 4, move.size()), move) << last << " / " << best;
}

// "isready" during an infinite search is answered at once, both while it
// searches and while it holds "bestmove" back after its last iteration; the
// search goes on and "stop" still ends it.
TEST_F(UciTest, IsreadyDuringAnInfiniteSearchIsAnsweredAtOnce) {
  const struct {
    const char* what;
    const char* position;
    bool stillSearching;
  } cases[] = {
      {"searching", "position startpos", true},
      {"waiting", "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", false},
  };
  for (const auto& c : cases) {
    engine.Send(c.position);
    engine.Send("go infinite");
    ExpectStillSearching(300);
    long long slowest = 0;
    for (int i = 0; i < 5; i++) {
      const long long sent = NowMs();
      engine.Send("isready");
      std::string line;
      std::vector<std::string> before;
      ASSERT_TRUE(engine.WaitFor("readyok", line, Prompt, &before)) << c.what;
      slowest = std::max(slowest, NowMs() - sent);
      for (const std::string& l : before) EXPECT_EQ(l.rfind("info ", 0), 0u) << c.what << ": " << l;
      if (c.stillSearching) {
        ASSERT_TRUE(engine.WaitFor("info ", line, 5000 * SlowFactor)) << "the search stopped reporting";
      } else {
        ExpectStillSearching(20);
      }
    }
    EXPECT_LE(slowest, ReadyDuringSearch) << c.what;
    const long long sent = NowMs();
    engine.Send("stop");
    long long delay = 0;
    AwaitBestMove(Prompt, sent, &delay);
    EXPECT_LE(delay, Prompt) << c.what;
    RecordProperty(std::string("isready_to_readyok_ms_") + c.what, int(slowest));
    std::printf("%s: isready -> readyok at most %lld ms, stop -> bestmove %lld ms\n", c.what, slowest, delay);
  }
}

TEST_F(UciTest, RootsWithoutMovesAnswerTheNullMove) {
  // A search first, so the best-line record holds a line of another position.
  engine.Send("position startpos");
  Go("go wtime 1000 btime 1000", 1000 + Prompt);
  for (const char* position : {"position startpos moves f2f3 e7e5 g2g4 d8h4", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
    engine.Send(position);
    EXPECT_EQ(Go("go wtime 1000 btime 1000", Prompt), "0000") << position;
    engine.Send("go infinite");
    ExpectStillSearching(200);
    engine.Send("stop");
    EXPECT_EQ(AwaitBestMove(Prompt), "0000") << position;
  }
}

}  // namespace
