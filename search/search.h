// Iterative deepening, root search, main alpha-beta search and quiescence.
#pragma once

#include "board/board.h"
#include "movegen/movegen.h"
#include "search/history.h"
#include "search/node.h"

constexpr int MaxIterations = 64;

// Builds the reduction tables; part of start-up.
void InitSearchTables();

// Runs one whole search under the allowances of SearchControl. maxIterations
// below 64 limits the iterations (fixed-depth searches of tests and bench).
void Think(TBoard& board, THistory& history, TPvLine& best, int maxIterations = MaxIterations);

int Quiesce(TBoard& board, int alpha, int beta, int qdepth, int ply, TPvLine& variation);

// `Vexal5 bench [DEPTH [FEN_FILE]]`: fixed-depth searches of a set of
// positions, printing the node signature. argv[0] is "bench". Returns the
// process exit code.
int BenchCommand(int argc, char** argv);
