// The "info" lines a search prints: one per finished iteration (per line
// of a multi-line search), the current root move of a long search, and the
// last word of a search that goes on past its last line.
#pragma once

#include <string>

#include "eval/wdl.h"
#include "tree/worker.h"

u64 NodesPerSecond(u64 nodes, u32 elapsed);
std::string ScoreText(int score);

// The fields of one line, printed in this order: depth seldepth [multipv]
// score [wdl] nodes nps hashfull [tbhits] time pv. The bracketed ones are
// left out when MultiPv, ShowWdl or TbHits is 0 / false.
struct TInfoFields {
  int Depth = 0;
  int SelDepth = 0;
  int MultiPv = 0;
  int Score = 0;
  bool ShowWdl = false;
  TWdl Wdl{0, 1000, 0};
  u64 Nodes = 0;
  int Hashfull = 0;
  u64 TbHits = 0;
  u32 Time = 0;
};
std::string InfoLine(const TInfoFields& f, const TPvLine& line);

// The longest line printed, in plies.
constexpr int MaxShownLine = 64;

// The line to print for a search's line: its moves as far as they are legal
// one after the other, then the moves the table holds for the positions
// after it, each legal where it is played, until the table has none, or
// maxLength. It ends after a move that mates or stalemates, makes a draw
// by the fifty-move rule, or repeats a position for the third time
// (counting the game before the root). The table is only read.
TPvLine FullLine(TBoard& board, const TPvLine& line, int maxLength = MaxShownLine);

// Prints the line of an iteration, with the score the tables give a root
// they rank (unless the search found a mate) and the tablebase hits of
// every worker. line becomes the printed (full) line, so that the move to
// ponder on is the printed line's second move.
void WriteInfo(TWorker& w, int iteration, u32 elapsed, u64 nodes, int score, TPvLine& line, int multiPv = 0);
// The last lines again at the answer: the depth and score of the last
// finished iteration with the best line as it stands and, for a multi-line
// search, that iteration's other lines, with the time and nodes of now.
void WriteStoppedLines(TWorker& w, u32 elapsed, u64 nodes, bool multiLine);
// The milliseconds of a search before it names the root move it is at.
constexpr u32 CurrentMoveAfter = 3000;
// The root move a long search is at, with its number.
void WriteCurrentMove(Move m, int number);
// A root without a legal move: mated or stalemated.
void WriteNoLegalMove(const TBoard& board);
