// Argument parsing, output and exit codes of the perft and bench modes; the
// counting and the searching are the generators' and the search's.
#include "engine/modes.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "board/move.h"
#include "eval/trace.h"
#include "io/console.h"
#include "movegen/perft.h"
#include "search/bench.h"
#include "search/search.h"

namespace {

// The FEN of a mode: the arguments from first on, joined by blanks.
std::string JoinArguments(int argc, char** argv, int first) {
  std::string text;
  for (int i = first; i < argc; i++) {
    // The blank goes before every argument but the first, so an unquoted FEN that the shell split
    // into six arguments comes back as one string. With no argument at first or beyond, the result
    // is empty, which both callers take as the start position.
    if (i > first) text += ' ';
    text += argv[i];
  }
  return text;
}

// The whole text must be a decimal number: end == text catches a text without digits, and *end
// catches a tail as in "5x". A number too large for long comes back from strtol as its limit and
// fails the range test. On failure depth keeps its old value.
bool ParsePerftDepth(const char* text, int& depth) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > MaxPerftDepth) return false;
  depth = int(value);
  return true;
}

// One line per legal root move with the leaves below it, in generation
// order; returns the total.
u64 WriteDivide(TBoard& board, int depth) {
  static TPerftDivide divide;
  const u64 total = PerftDivide(board, depth, divide);
  // The divide's entries count from 1, so the last one is at index Count itself.
  for (int i = 1; i <= divide.Count; i++)
    WriteLine(MoveToText(divide.Moves[i]) + ": " + std::to_string(divide.Nodes[i]));
  return total;
}

// Unlike a perft depth, 0 is refused here, and MaxIterations itself is already too large.
bool ParseDepth(const char* text, int& depth) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value >= MaxIterations) return false;
  depth = int(value);
  return true;
}

}  // namespace

// main passes its arguments shifted by one, so argv[0] is the mode's word and argv[1] the depth.
// The result is the exit code: 2 for wrong usage, 1 for a refused position, 0 when done.
int PerftCommand(int argc, char** argv) {
  int depth = 0;
  if (argc < 2 || !ParsePerftDepth(argv[1], depth)) {
    std::fprintf(stderr, "usage: perft DEPTH [FEN]   (DEPTH 0..%d)\n", MaxPerftDepth);
    return 2;
  }
  const std::string fen = JoinArguments(argc, argv, 2);
  static TBoard board;
  if (!SetPosition(fen.empty() ? std::string(StartFen) : fen, board)) {
    std::fprintf(stderr, "perft: position refused\n");
    return 1;
  }

  const u32 start = TickCount();
  const u64 total = WriteDivide(board, depth);
  // The unsigned difference stays right even if the tick counter wraps once between the two
  // readings.
  const u32 ms = TickCount() - start;
  WriteLine("total: " + std::to_string(total));
  // Multiplying first keeps the precision: 5000 nodes in 20 ms give 250000 per second. A run too
  // short to measure reports 0 instead of dividing by zero.
  const u64 rate = ms > 0 ? total * 1000 / ms : 0;
  WriteLine("time: " + std::to_string(ms) + " ms, " + std::to_string(rate) + " nodes/s");
  return 0;
}

// The words are "go", "perft" and the depth, with nothing after them. It counts from the caller's
// current board, and a bad depth is answered with an info line, so the command loop goes on.
void GoPerftCommand(const std::vector<std::string>& words, TBoard& board) {
  int depth = 0;
  if (words.size() != 3 || !ParsePerftDepth(words[2].c_str(), depth)) {
    WriteLine("info string go perft needs one depth from 0 to " + std::to_string(MaxPerftDepth));
    return;
  }
  const u64 total = WriteDivide(board, depth);
  WriteLine("");
  WriteLine("Nodes searched: " + std::to_string(total));
  WriteLine("");
}

int BenchCommand(int argc, char** argv) {
  int depth = DefaultBenchDepth;
  if (argc >= 2 && !ParseDepth(argv[1], depth)) {
    std::fprintf(stderr, "bench: DEPTH must be a number of iterations from 1 to %d\n", MaxIterations - 1);
    return 2;
  }
  std::vector<TBenchPosition> positions;
  if (argc >= 3) {
    TBenchFile file;
    std::string error;
    if (!ReadBenchFile(argv[2], file, error)) {
      std::fprintf(stderr, "bench: %s\n", error.c_str());
      return 2;
    }
    for (int line : file.LongLines)
      std::fprintf(stderr, "bench: line %d of %s skipped, longer than %d bytes\n", line, argv[2], MaxBenchLineBytes);
    if (file.Truncated)
      std::fprintf(stderr, "bench: %s goes on beyond its first %d lines or %ld bytes, which are all that is read\n", argv[2], MaxBenchLines, MaxBenchFileBytes);
    positions = std::move(file.Positions);
  } else {
    positions = BuiltInBenchPositions();
  }

  u64 totalNodes = 0;
  double seconds = 0;
  int searched = 0, withAnswer = 0, solved = 0;
  // A refused position is skipped but keeps its number, so the labels follow the list and not the
  // count of those searched.
  for (size_t k = 0; k < positions.size(); k++) {
    const TBenchPosition& p = positions[k];
    const std::string label = "Position " + std::to_string(k + 1) + "/" + std::to_string(positions.size());
    TBenchResult result;
    if (!BenchSearch(p.Fen, depth, result)) {
      std::fprintf(stderr, "bench: %s skipped, not a valid FEN: %s\n", label.c_str(), p.Fen.c_str());
      continue;
    }
    searched++;
    seconds += result.Seconds;
    totalNodes += result.Nodes;
    const std::string move = result.Best ? MoveToText(result.Best) : "0000";
    std::string text = label + " nodes " + std::to_string(result.Nodes) + " score " +
                       std::to_string(result.Score) + " best " + move;
    // Only positions that name best moves enter the solved ratio; the others add just their nodes
    // and time.
    if (!p.BestMoves.empty()) {
      withAnswer++;
      const bool ok = Solves(p, move);
      solved += ok ? 1 : 0;
      text += ok ? " solved" : " missed";
    }
    WriteLine(text);
  }
  if (searched == 0) {
    // A total of 0 nodes would read as a signature.
    std::fprintf(stderr, "bench: no position of %s could be used\n", argc >= 3 ? argv[2] : "the set");
    return 2;
  }
  if (withAnswer > 0)
    WriteLine("Solved: " + std::to_string(solved) + "/" + std::to_string(withAnswer) + " at depth " +
              std::to_string(depth));
  // The rate rests on the summed times of the searches, so reading the file and writing the lines
  // do not lower it.
  const u64 nps = seconds > 0 ? u64(double(totalNodes) / seconds) : 0;
  WriteLine("Nodes searched: " + std::to_string(totalNodes));
  WriteLine("Nodes/second: " + std::to_string(nps));
  return 0;
}

int EvalTableCommand(int argc, char** argv) {
  const std::string fen = JoinArguments(argc, argv, 1);
  // The text is kept because the heading below prints the position evaluated, the start position
  // included.
  const std::string position = fen.empty() ? std::string(StartFen) : fen;
  static TBoard board;
  if (!SetPosition(position, board)) {
    std::fprintf(stderr, "eval: position refused\n");
    return 1;
  }
  static TEvalTrace trace;
  EvaluateTraced(board, trace);
  std::fputs(("Evaluation of " + position + "\n" + FormatEvalTrace(trace)).c_str(), stdout);
  return 0;
}
