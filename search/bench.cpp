// The bench's position set and its fixed-depth search.
#include "search/bench.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>

#include "io/console.h"
#include "search/search.h"
#include "search/threads.h"
#include "store/tt.h"

namespace {

// The node total is summed over these entries, so adding, dropping or editing one changes it, and
// totals taken before and after can't be compared.
const char* const BenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 1 6",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 1 13",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 6 11",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 1 7",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k2r/pbppqpbp/1pn1pnp1/8/2PP4/2N1PN2/PP2BPPP/R2QK2R w KQkq - 4 9",
    "2r3k1/1p3ppp/p3p3/3pP3/P2P1P2/1P3K2/6PP/2R5 w - - 0 30",
    "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R b KQkq - 1 6",
    "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3",
    "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 2 3",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "1r4k1/P5pp/8/8/8/8/5PPP/6K1 w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/1P6/8/8/8/8/6pk/4K3 w - - 0 1",
    "8/8/8/8/8/1K6/2pQ4/k7 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/4k3/8/8/4K3/4P3/8 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
    "8/8/8/4k3/8/8/3r4/K6Q w - - 0 1",
    "8/8/8/8/8/3k4/8/K1BN4 w - - 0 1",
    "2k5/8/8/8/8/8/8/R3K3 w Q - 0 1",
    "8/5k2/3b4/2p5/2P5/3B4/5K2/8 w - - 0 1",
    "8/8/3k4/2n5/8/2N2K2/5P2/8 w - - 0 1",
    "6k1/5p2/6p1/8/7Q/8/5PPK/3q4 b - - 0 1",
    "8/8/p1p5/1p5p/1P5p/8/PPP2K1p/4R1rk w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "8/pp3k2/2p2p2/3r2p1/P2P4/1P3PP1/5K2/2R5 b - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1",
};

// Shorter texts are never a FEN ("8/8/8/8/8/8/8/8 w" is already longer).
constexpr size_t ShortestFen = 10;

// Splits a line at its first " bm ": "4k3/8/8/8/8/8/8/4K2R w K - bm e1g1 h1h8; id 1" gives the FEN
// up to "-" and the moves e1g1 and h1h8. Neither part is checked here; a bad FEN shows only when
// BenchSearch refuses it.
TBenchPosition ParseBenchLine(const std::string& line) {
  TBenchPosition p;
  const size_t at = line.find(" bm ");
  p.Fen = Trim(at == std::string::npos ? line : line.substr(0, at));
  if (at == std::string::npos) return p;
  std::string rest = line.substr(at + 4);
  // Operations after the first ';' are dropped; without one, the moves run to the end of the line.
  const size_t end = rest.find(';');
  if (end != std::string::npos) rest = rest.substr(0, end);
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == ' ') i++;
    size_t j = i;
    while (j < rest.size() && rest[j] != ' ') j++;
    // j equals i only when trailing spaces ran to the end, and then no empty move is stored.
    if (j > i) p.BestMoves.push_back(rest.substr(i, j - i));
    i = j;
  }
  return p;
}

}  // namespace

// These entries name no best moves, so Solves is false for each of them.
std::vector<TBenchPosition> BuiltInBenchPositions() {
  std::vector<TBenchPosition> positions;
  for (const char* fen : BenchPositions) positions.push_back({fen, {}});
  return positions;
}

// Positions and line numbers are appended to file, which is not cleared first, so the caller
// passes a fresh one. On false it is untouched.
bool ReadBenchFile(const char* path, TBenchFile& file, std::string& error) {
  struct stat status;
  if (stat(path, &status) != 0) {
    error = std::string("cannot read ") + path;
    return false;
  }
  // Tested before the open, since opening a pipe could already block. stat follows links, so a
  // link to a regular file passes.
  if (!S_ISREG(status.st_mode)) {
    error = std::string(path) + " is not a regular file";
    return false;
  }
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) {
    error = std::string("cannot read ") + path;
    return false;
  }
  std::string line;
  bool tooLong = false;
  int lines = 0;
  long bytes = 0;
  // Blank, comment and overlong lines are counted too, which keeps the numbers in LongLines equal
  // to those an editor shows.
  auto endLine = [&] {
    lines++;
    if (tooLong) {
      file.LongLines.push_back(lines);
    } else {
      line = Trim(line);
      if (!line.empty() && line[0] != '#') file.Positions.push_back(ParseBenchLine(line));
    }
    line.clear();
    tooLong = false;
  };
  // An int, because a char could not tell the byte 0xFF from EOF.
  int c;
  while ((c = std::fgetc(in)) != EOF) {
    // Checked once a further byte has been read, so a file that ends exactly at a bound is not
    // marked truncated. After the break c is not EOF, so a line cut off midway is never parsed as
    // a position.
    if (lines == MaxBenchLines || bytes == MaxBenchFileBytes) {
      file.Truncated = true;
      break;
    }
    bytes++;
    // The 1024th byte is still stored; the 1025th only sets tooLong, so line stays bounded however
    // long the input line is.
    if (c == '\n')
      endLine();
    else if (int(line.size()) < MaxBenchLineBytes)
      line += char(c);
    else
      tooLong = true;
  }
  if (c == EOF && (!line.empty() || tooLong)) endLine();  // a last line without its line end
  std::fclose(in);
  return true;
}

// Compares text exactly, so found must be spelled as in the file, down to the case of a promotion
// letter.
bool Solves(const TBenchPosition& p, const std::string& found) {
  for (const std::string& m : p.BestMoves)
    if (m == found) return true;
  return false;
}

// Takes over the main worker's board and clears the shared table, so no other search may be
// running. result is written only on success.
bool BenchSearch(const std::string& fen, int depth, TBenchResult& result) {
  TWorker& w = SearchThreads.Main();
  // A text this short is no FEN; the set-up would take it for the start
  // position, as the position command wants, but a file means what it says.
  if (fen.size() < ShortestFen || !SetPosition(fen, w.Board)) return false;
  // Every position starts from an empty table, so its count does not
  // depend on the positions before it.
  TTClear(TTBuckets);
  // Without this, a search that finds no move could report the previous position's.
  w.Best.Count = 0;
  // Started after the table is cleared, so Seconds covers the search alone.
  const auto start = std::chrono::steady_clock::now();
  Think(w, depth, true);
  result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.Nodes = w.SearchNodes;
  result.Score = w.Report.Score;
  // Lines are 1-based: Moves[1] is the first move, and it means nothing while Count is 0.
  result.Best = w.Best.Count > 0 ? w.Best.Moves[1] : 0;
  return true;
}
