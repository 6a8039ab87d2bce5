// The chances of a win, a draw and a loss that a score stands for, by the
// material on the board: a model fitted to the engine's own games at 10+0.1
// (tools/wdl_fit.py fits it again from new games).
#pragma once

#include "board/board.h"

// Per mille for the side to move; the three always add up to 1000.
struct TWdl {
  i32 Win;
  i32 Draw;
  i32 Loss;
};

// Both sides' material in pawn units, pawns included: P + 3N + 3B + 5R + 9Q.
i32 WdlMaterial(const TBoard& board);

// The chances for the side to move at a score in centipawns from its side
// and the given material. The win chance rises with the score, and a mate
// score (for either side) is a certain result.
TWdl ScoreToWdl(i32 score, i32 material);
