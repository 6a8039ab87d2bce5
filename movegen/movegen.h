// The four move generators and the check/pin record they share with the search.
#pragma once

#include "board/board.h"

constexpr int MaxMoves = 256;

struct TMoveList {
  i32 Count;
  i32 Cursor;
  i32 Phase;
  i32 QuietFrom;  // where the moves behind the captures start (set by the scorers)
  Move Moves[MaxMoves + 1];  // 1-based: Moves[1..Count]
  i32 Scores[MaxMoves + 1];
};

struct TCheckInfo {
  SignedArray<Bitboard, -6, 6> CheckSquares;
  Bitboard Blockers[2];
};

extern const i32 CastleRights[2];
extern const i32 CastleRightBit[2][2];
extern const Bitboard CastleEmpty[2][2];
extern const i32 CastlePassSquare[2][2];
extern const Move CastleMove[2][2];

// Whether the side may castle on the wing (0 short, 1 long) by the board's
// own castling tables: the right, the empty squares, the king not in check
// and none of the squares it crosses or lands on attacked, with the
// castling rook taken off the board. A castling it allows is legal.
bool CastlingLegal(const TBoard& board, int side, int wing);

// Pieces of either side standing alone between king k and an enemy slider
// aimed at it: the own ones are pinned, the enemy's would uncover a check.
Bitboard BlockersOf(const TBoard& board, int k);
// Fills CheckSquares for the side to move and Blockers for both kings.
void FillCheckInfo(const TBoard& board, TCheckInfo& ci);

void GenerateAll(const TBoard& board, TMoveList& list);
void GenerateCaptures(const TBoard& board, TMoveList& list);
void GenerateCapturesChecks(TBoard& board, TMoveList& list, const TCheckInfo& ci);
void GenerateEvasions(TBoard& board, TMoveList& list, const TCheckInfo& ci);

// The moves a position is searched with: the evasions when the side to move
// is in check (exactly its legal moves), else every pseudo-legal move.
inline void GenerateMoves(TBoard& board, TMoveList& list, const TCheckInfo& ci) {
  if (board.InCheck)
    GenerateEvasions(board, list, ci);
  else
    GenerateAll(board, list);
}
// The same, working out the check information only when it is needed.
void GenerateMoves(TBoard& board, TMoveList& list);
