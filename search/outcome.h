// The chances of a win, a draw and a loss that the info lines show with
// UCI_ShowWDL, from the score the search reports and the material left.
#pragma once

#include "board/board.h"

// Per mille, from the side to move; Win + Draw + Loss = 1000.
struct TWdl {
  i32 Win = 0, Draw = 1000, Loss = 0;
};

// Win rises with the score; a mate for the side to move is 1000 0 0, a mate
// against it 0 0 1000.
TWdl OutcomeOf(int score, const TBoard& board);
