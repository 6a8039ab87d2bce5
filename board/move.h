// Move words to and from UCI coordinate text.
#pragma once

#include <string>

#include "board/board.h"

extern const char* const SquareName[64];

std::string MoveToText(Move m);
int SquareFromText(const std::string& t);
// Returns 0 when the text does not name two squares.
Move TextToMove(const std::string& t, const TBoard& board);
