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

// The bounds of what is read of a bench file: a line of more bytes (its
// line end not counted) is no position, as an EPD line with its operations
// takes some hundred, and lines after the first MaxBenchLines, or beyond
// that many lines of the longest length, are left unread.
constexpr int MaxBenchLineBytes = 1024;
constexpr int MaxBenchLines = 10000;
constexpr long MaxBenchFileBytes = long(MaxBenchLines) * (MaxBenchLineBytes + 1);

struct TBenchFile {
  std::vector<TBenchPosition> Positions;
  std::vector<int> LongLines;  // numbers (from 1) of the lines skipped as too long
  bool Truncated = false;      // the file goes on beyond what was read
};

// One FEN a line; blank lines and lines starting with '#' are skipped.
// False, with the reason in error, when the path names no regular file
// that can be read (a directory or a device would give no positions or
// never end).
bool ReadBenchFile(const char* path, TBenchFile& file, std::string& error);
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
