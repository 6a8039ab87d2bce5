// Random and mutated protocol lines against the built program: malformed
// FENs and move lists, huge numbers, stray bytes and overlong lines. The
// engine must neither crash nor hang, and must still answer "isready".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine_process.h"
#include "io/console.h"

namespace {

// How long the soak runs, in milliseconds of generated traffic, and its
// seed; VEXAL_SOAK_MS and VEXAL_SOAK_SEED override them for longer hunts.
constexpr int DefaultSoakMs = 3000;
constexpr unsigned DefaultSeed = 20261222;

unsigned FromEnvironment(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? unsigned(std::strtoul(text, nullptr, 10)) : fallback;
}
constexpr int AnswerMs = 5000 * SlowFactor;

const std::vector<std::string> Templates = {
    "uci",
    "isready",
    "ucinewgame",
    "eval",
    "fv",
    "setoption name Hash value 16",
    "setoption name Ponder value false",
    "setoption name Ponder value true",
    "setoption name UCI_Chess960 value true",
    "setoption name UCI_Chess960 value false",
    "position fen 1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w GBgb - 0 1 moves e1b1 e8g8 b1b8",
    "position startpos",
    "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1",
    "position fen r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1 moves e5d6 e8g8 b7a8q",
    "position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1",
    "position startpos moves f2f3 e7e5 g2g4 d8h4",
    "go wtime 200 btime 200",
    "go wtime 1000 btime 1000 winc 10 binc 10 movestogo 3",
    "go infinite",
    "go ponder wtime 100 btime 100",
    "go depth 3",
    "stop",
    "ponderhit",
};

const std::vector<std::string> Numbers = {"0",          "-1",          "2147483647", "-2147483648", "2147483648",
                                          "99999999999999999999", "1e9", "0x10", "-0", "+7", "", "--5"};

class LineMaker {
 public:
  explicit LineMaker(unsigned seed) : rng_(seed) {}

  std::string Next() {
    // Searches cost a poll interval each, so they are the rarest kind.
    switch (Pick(12)) {
      case 0: case 1: case 2: return Mutate(Templates[Pick(Templates.size())]);
      case 3: case 4: return RandomBytes(1 + Pick(80));
      case 5: case 6: return "position fen " + RandomFen() + (Pick(2) ? " moves " + RandomMoves() : "");
      case 7: case 8: return "position startpos moves " + RandomMoves();
      case 9: return RandomGo();
      case 10: return "setoption name " + std::string(Pick(2) ? "Hash" : "Ponder") + " value " + Numbers[Pick(Numbers.size())];
      default: {
        // Around the old 8192-byte buffer, and around the longest line kept.
        const size_t length = Pick(2) ? 8092 + Pick(3 * 8192) : MaxInputLine - 100 + Pick(3 * MaxInputLine);
        return std::string(length, "abcdefgh12345678 /"[Pick(18)]);
      }
    }
  }

  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

 private:
  char AnyByte() {
    // Every byte but the line feed, which would end the line early.
    char c;
    do c = char(Pick(256));
    while (c == '\n');
    return c;
  }

  std::string RandomBytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++) s += AnyByte();
    return s;
  }

  std::string Mutate(std::string s) {
    for (size_t edits = Pick(4); edits > 0; edits--) {
      const size_t at = s.empty() ? 0 : Pick(s.size());
      switch (Pick(3)) {
        case 0: s.insert(s.begin() + at, AnyByte()); break;
        case 1: if (!s.empty()) s.erase(at, 1); break;
        default: if (!s.empty()) s[at] = AnyByte(); break;
      }
    }
    return s;
  }

  std::string RandomFen() {
    static const char pieces[] = "pnbrqkPNBRQK12345678/";
    std::string fen;
    for (size_t i = Pick(70); i > 0; i--) fen += pieces[Pick(sizeof pieces - 1)];
    static const char* const tails[] = {" w KQkq - 0 1", " b - e3 0 1",       " w Kq h6 99 300",
                                        " x",            "",                  " b KQkq a1 -5 -5",
                                        " w HAha - 0 1", " b GBgbKQkqAH e3 0"};
    return fen + tails[Pick(std::size(tails))];
  }

  std::string RandomMoves() {
    static const char* const known[] = {"e2e4", "e7e5", "g1f3", "e1g1",   "a7a8q", "a7a8Q", "e7e8n", "h2h1k",
                                        "0000", "a1a1", "i9i9", "e2",     "e2e4e5", "-",    "x",     "e1h1",
                                        "e8a8", "b1a1"};
    std::string moves;
    for (size_t i = Pick(12); i > 0; i--) {
      if (Pick(2)) {
        moves += known[Pick(std::size(known))];
      } else {
        moves += char('a' + Pick(10));
        moves += char('0' + Pick(10));
        moves += char('a' + Pick(10));
        moves += char('0' + Pick(10));
      }
      moves += Pick(5) ? " " : "  ";
    }
    return moves;
  }

  std::string RandomGo() {
    static const char* const keys[] = {"wtime", "btime", "winc", "binc", "movestogo", "infinite", "ponder", "depth", "Ponder"};
    std::string go = "go";
    for (size_t i = 1 + Pick(5); i > 0; i--) go += std::string(" ") + keys[Pick(9)] + " " + Numbers[Pick(Numbers.size())];
    return go;
  }

  std::mt19937 rng_;
};

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) < 33) a++;
  while (b > a && static_cast<unsigned char>(s[b - 1]) < 33) b--;
  return s.substr(a, b - a);
}

// The lines the engine will read out of one sent line: a carriage return
// ends a line too, a line longer than MaxInputLine never arrives, and a
// zero byte ends the text of a line.
std::vector<std::string> EngineLines(const std::string& sent) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t cr = sent.find('\r', start);
    const std::string piece = sent.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
    if (piece.size() <= size_t(MaxInputLine)) lines.push_back(Trimmed(piece.substr(0, piece.find('\0'))));
    if (cr == std::string::npos) return lines;
    start = cr + 1;
  }
}

// Whether the engine could start a search on this line, which then has to
// be ended and answered before the soak goes on.
bool StartsSearch(const std::string& line) { return line.rfind("go ", 0) == 0 || line.rfind("fv", 0) == 0; }
bool StartsGo(const std::string& line) { return line.rfind("go ", 0) == 0; }

// Huge hash tables would only make the soak slow; the clamp itself is
// tested in process.
bool AsksForBigHash(const std::string& line) {
  std::string lower;
  for (char c : line) lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  const size_t value = lower.find("value ");
  if (lower.rfind("setoption ", 0) != 0 || lower.find("name hash") == std::string::npos || value == std::string::npos)
    return false;
  const std::string number = Trimmed(lower.substr(value + 6));
  return number.size() >= 3 || (number.size() == 2 && number > "16");
}

TEST(Soak, RandomLinesNeitherCrashNorHangTheEngine) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Start(VEXAL_BINARY));
  const unsigned seed = FromEnvironment("VEXAL_SOAK_SEED", DefaultSeed);
  LineMaker maker(seed);
  const long long end = NowMs() + FromEnvironment("VEXAL_SOAK_MS", DefaultSoakMs);
  int sent = 0;
  // Every "isready" gets its "readyok", during a search too, so the replies
  // still owed are counted and the engine is in step once they have come.
  int readyOwed = 0;
  auto inStep = [&](std::vector<std::string>& before) {
    engine.Send("isready");
    std::string reply;
    for (readyOwed++; readyOwed > 0; readyOwed--)
      if (!engine.WaitFor("readyok", reply, AnswerMs, &before)) return false;
    return true;
  };
  while (NowMs() < end) {
    const std::string line = maker.Next();
    const std::vector<std::string> pieces = EngineLines(line);
    bool skip = false, search = false, go = false;
    for (const std::string& p : pieces) {
      skip |= p == "quit" || AsksForBigHash(p);
      search |= StartsSearch(p);
      go |= StartsGo(p);
    }
    if (skip) continue;
    engine.Send(line);
    sent++;
    for (const std::string& p : pieces) readyOwed += p == "isready";
    if (search || sent % 25 == 0) {
      // Every search is ended at once; whichever line it was, the engine
      // must answer "isready" afterwards. A search answers it too, so after
      // a "go" its "bestmove" must come first: "stop" is read before that
      // "isready", so a search still running then has hung.
      std::vector<std::string> before;
      engine.Send("stop");
      ASSERT_TRUE(inStep(before)) << "readyok missing after: " << line.substr(0, 200);
      if (go) {
        bool answered = false;
        for (const std::string& l : before) answered |= l.rfind("bestmove ", 0) == 0;
        EXPECT_TRUE(answered) << "no bestmove before readyok after: " << line.substr(0, 200);
      }
      ASSERT_TRUE(engine.Running()) << "engine died after: " << line.substr(0, 200);
    }
  }
  std::vector<std::string> before;
  EXPECT_TRUE(inStep(before));
  std::printf("soak: %d lines sent, seed %u\n", sent, seed);
  engine.Send("quit");
  EXPECT_EQ(engine.WaitExit(AnswerMs), 0);
}

}  // namespace
