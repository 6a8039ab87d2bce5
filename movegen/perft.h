// Move-path enumeration: the count of legal move sequences of a given length,
// the standard check of the board and the generators.
#pragma once

#include "board/board.h"

// Leaves of the legal move tree `depth` plies deep. With bulkLeaves the last
// ply counts legal moves without playing them (pins and king safety decide);
// without it every move is made and rejected when it leaves the own king
// attacked. Both count the same tree.
u64 Perft(TBoard& board, int depth, bool bulkLeaves = true);

// `Vexal5 perft DEPTH [FEN]`: argv[0] is "perft"; the FEN may be one argument
// or the remaining arguments. Returns the process exit code.
int PerftCommand(int argc, char** argv);
