// Attack questions asked of the position.
#pragma once

#include "board/board.h"

bool IsAttacked(int attacker, int sq, const TBoard& board);
Bitboard Checkers(int side, const TBoard& board);
bool MoveAttacks(Move m, int sq, const TBoard& board);
