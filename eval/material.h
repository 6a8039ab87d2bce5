// Material balance, game phase, drawishness scales and material classes,
// cached per material signature in the material hash.
#pragma once

#include "board/board.h"

// One material hash entry. The key is the board's 32-bit material signature;
// the scores are stored in 16 bits (they always fit for real material).
struct TMatHash {
  u32 MatKey;
  int16_t scoreMid;  // material balance for the middle game, white minus black
  int16_t scoreend;  // material balance for the endgame, white minus black
  u8 phase;          // 0..32: 32 with all pieces on, 0 with none (pawns do not count)
  u8 spacemul;       // reserved: kept up to date, read by no term
  u8 Wmul;           // scale in tenths for a total favouring white (10 = unchanged)
  u8 Bmul;           // scale in tenths for a total favouring black
  i32 flag;          // bit set of the material classes below
};

// Material classes (bits of TMatHash::flag).
constexpr i32 MatWhiteKingSafety = 1;     // black can attack the white king
constexpr i32 MatBlackKingSafety = 2;     // white can attack the black king
constexpr i32 MatNoPawns = 4;             // no pawn of either side
constexpr i32 MatPawnEnding = 8;          // kings and pawns only
constexpr i32 MatBishopAndPawns = 16;     // a lone bishop with pawns against no piece
constexpr i32 MatRookEnding = 64;         // one rook each and no other piece
constexpr i32 MatQueenEnding = 128;       // one queen each and no other piece
constexpr i32 MatBishopKnightMate = 256;  // bishop and knight against a bare side, no pawns
constexpr i32 MatBishopEnding = 2048;     // one bishop each and no other piece

constexpr u32 MatSlotMask = 0xFFFF;

// Zero-filled at start-up and never cleared; a slot is valid while its key
// matches the position's MatKey. Each search thread has its own (TEvalCaches).
extern constinit thread_local TMatHash* MatTable;

// Piece counts of a position and the quantities derived from them, as the
// material evaluation and the scale-factor rules read them.
struct TMatCounts {
  i32 WP, BP, WN, BN, WB, BB, WR, BR, WQ, BQ;
  i32 m, r;  // piece units: 4 x queens + 2 x rooks + knights + bishops (white, black)
  i32 l, o;  // minor pieces (white, black)
  i32 K, L;  // heavy material 9Q + 5R + 3(N+B) (white, black)
  bool pawnEnding;
};

TMatCounts CountMaterial(const TBoard& board);

// The material balance by piece values alone, white minus black.
void PieceValues(const TMatCounts& c, i32& mid, i32& end);

// Returns the slot of the valid MatTable entry for the position, filling it on a miss.
i32 EvaluateMaterial(const TBoard& board);

// Endgame knowledge for flagged material (defined in endgame.cpp). May change
// mid and end; true means the evaluation of the position is finished.
bool EvaluateEndgame(const TBoard& board, int m, i32& mid, i32& end);

