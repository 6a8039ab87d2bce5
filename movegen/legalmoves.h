// The legal moves of a position, for the protocol layer: the moves a GUI
// sends are checked against them before they touch the board.
#pragma once

#include <string>

#include "board/board.h"
#include "movegen/movegen.h"

// Fills list with exactly the legal moves of the side to move. The board is
// left as it was; each candidate is made and unmade once, so the key history
// must have room for one more entry.
void GenerateLegalMoves(TBoard& board, TMoveList& list);

// The legal move whose coordinate text is exactly text (promotion letter
// included), or 0 when there is none.
Move FindLegalMove(TBoard& board, const std::string& text);

bool IsLegalMove(TBoard& board, Move m);
