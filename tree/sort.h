// Static exchange evaluation and the order in which moves are tried.
#pragma once

#include "board/board.h"
#include "movegen/movegen.h"
#include "tree/history.h"

extern const SignedArray<i32, -6, 6> SortValue;

i32 MvvLva(const TBoard& board, Move m);
i32 StaticExchange(const TBoard& board, Move m);
// StaticExchange(board, m) >= threshold, playing the exchange out only as far
// as it takes to tell.
bool ExchangeAtLeast(const TBoard& board, Move m, i32 threshold);
// StaticExchange(board, m) < 0, without playing out an exchange whose sign
// is known: a capture of a piece worth at least the capturer cannot lose,
// since the capturer's side may stop after any recapture.
bool ExchangeLoses(const TBoard& board, Move m);
void ScoreMoves(const TBoard& board, TMoveList& list, const THistory& history, Move hashMove, int ply);
void ScoreCaptures(const TBoard& board, TMoveList& list);
void SortMoves(TMoveList& list);
void PrepareMoves(TBoard& board, TMoveList& list, TMoveList& badCaptures, const TCheckInfo& ci,
                  const THistory& history, Move hashMove, int ply);
Move PickMove(TMoveList& list, TMoveList& badCaptures, const TBoard& board, Move hashMove);
void PrepareQuiescenceMoves(TBoard& board, TMoveList& list, const TCheckInfo& ci, int selector);
// The quiescence search's picker: Moves[1..QuietFrom - 1] by falling score,
// equal scores in the order they stand, then the rest as they stand.
Move NextMove(TMoveList& list);
