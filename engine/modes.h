// The developer modes of the command line, outside the protocol.
#pragma once

// `Vexal5 perft DEPTH [FEN]`: argv[0] is "perft"; the FEN may be one argument
// or the remaining arguments. Returns the process exit code.
int PerftCommand(int argc, char** argv);

// `Vexal5 bench [DEPTH [FEN_FILE]]`: fixed-depth searches of a set of
// positions, printing the node signature. argv[0] is "bench". Returns the
// process exit code.
int BenchCommand(int argc, char** argv);

// `Vexal5 eval [FEN]`: the evaluation of the position (the start position
// without a FEN) as a table of its terms, ending with the score the UCI
// "eval" command prints. argv[0] is "eval". Returns the process exit code.
int EvalTableCommand(int argc, char** argv);
