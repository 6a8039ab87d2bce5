// The parts of a passed pawn's value that depend on the pieces and kings:
// the king race, blockers on its file, the safety of its path, and the queen
// and rook endings. The pawn-only part is cached with the pawn structure.
#pragma once

#include "board/board.h"

struct TEvalTrace;

// Adds to mid and end (white minus black) for the advanced pawns of passers.
// attackedByWhite and attackedByBlack are every square each side attacks;
// m is the material slot of the position.
// Trace: record each side's part in trace (the evaluation breakdown).
template <bool Trace = false>
void EvaluatePassedPawns(const TBoard& board, i32& mid, i32& end, Bitboard passers, Bitboard attackedByWhite,
                         Bitboard attackedByBlack, i32 m, TEvalTrace* trace = nullptr);

// King distance to a target square ahead of a white (black) pawn, in sixths
// of a king step; a king already beyond the target counts half its rank distance.
i32 PasserDistanceWhite(int kingSq, int target);
i32 PasserDistanceBlack(int kingSq, int target);
