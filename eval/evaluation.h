// Static evaluation of a position.
#pragma once

#include "board/board.h"

// Allocates the material and pawn hashes and fills the evaluation's derived
// tables; part of start-up.
void InitEvalTables();

// Score for the side to move; danger receives the king-attack measure 0..255.
i32 Evaluate(const TBoard& board, i32& danger);
