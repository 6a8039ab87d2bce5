// The developer modes of the command line, outside the protocol.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"

// `Vexal5 perft DEPTH [FEN]`: argv[0] is "perft"; the FEN may be one argument
// or the remaining arguments. Returns the process exit code.
int PerftCommand(int argc, char** argv);

// "go perft DEPTH" in the dialogue, split into words: the same count per
// root move as the mode, then a blank line, "Nodes searched: N" and a blank
// line, as GUIs and test scripts read it.
void GoPerftCommand(const std::vector<std::string>& words, TBoard& board);

// `Vexal5 bench [DEPTH [FEN_FILE]]`: fixed-depth searches of a set of
// positions, printing the node signature. argv[0] is "bench". Returns the
// process exit code.
int BenchCommand(int argc, char** argv);

// `Vexal5 eval [FEN]`: the evaluation of the position (the start position
// without a FEN) as a table of its terms, ending with the score the UCI
// "eval" command prints. argv[0] is "eval". Returns the process exit code.
int EvalTableCommand(int argc, char** argv);
