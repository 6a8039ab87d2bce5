// Fixed-depth searches of a set of positions, the search's signature: any
// change that alters their node total changes what the engine does, and it
// must not differ between runs or between the 64-bit and the 32-bit build.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"

constexpr int DefaultBenchDepth = 11;

// A position of the set, with the moves that count as solving it when the
// line names some (" bm MOVE..." after the FEN, coordinate notation).
struct TBenchPosition {
  std::string Fen;
  std::vector<std::string> BestMoves;
};

// Openings, middle games, endings, checks, promotions and en passant.
std::vector<TBenchPosition> BuiltInBenchPositions();
// One FEN a line; blank lines and lines starting with '#' are skipped.
bool ReadBenchFile(const char* path, std::vector<TBenchPosition>& positions);
bool Solves(const TBenchPosition& p, const std::string& found);

struct TBenchResult {
  u64 Nodes;
  i32 Score;
  Move Best;  // 0 when the position has no legal move
  double Seconds;
};

// Searches the FEN to the given depth from an empty table, silently; false
// when the FEN is refused.
bool BenchSearch(const std::string& fen, int depth, TBenchResult& result);
