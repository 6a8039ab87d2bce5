// The "info" lines a search prints: one per finished iteration (per line
// of a multi-line search), the current root move of a long search, and the
// last word of a search stopped inside an iteration.
#pragma once

#include <string>

#include "tree/worker.h"

u64 NodesPerSecond(u64 nodes, u32 elapsed);
std::string ScoreText(int score);
// multiPv above 0 puts " multipv N" after the depth.
// tbHits above 0 puts " tbhits N" before the line.
std::string InfoLine(int iteration, u32 elapsed, u64 nodes, int score, const TPvLine& line, int multiPv = 0,
                     u64 tbHits = 0);

// The line of an iteration as far as its moves are legal one after the
// other, with the score the tables give a root they rank (unless the search
// found a mate) and the tablebase hits of every worker.
void WriteInfo(TWorker& w, int iteration, u32 elapsed, u64 nodes, int score, const TPvLine& line, int multiPv = 0);
// The lines of a search stopped inside an iteration: the depth and score of
// its last finished iteration with the best line as it stands, and, for a
// multi-line search, that iteration's other lines.
void WriteStoppedLines(TWorker& w, u32 elapsed, u64 nodes, bool multiLine);
// The root move a long search is at, with its number.
void WriteCurrentMove(Move m, int number);
// A root without a legal move: mated or stalemated.
void WriteNoLegalMove(const TBoard& board);
