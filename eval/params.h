// Piece-square tables, indexed by square from white's point of view: a white
// piece on s reads entry s, a black piece on s reads entry 63 - s. Every table
// is left-right symmetric, so 63 - s equals the rank-flipped square s ^ 56.
#pragma once

#include "core/types.h"

extern const i32 PawnPstMid[64];
extern const i32 KnightPstMid[64];
extern const i32 KnightPstEnd[64];
extern const i32 BishopPstMid[64];
extern const i32 BishopPstEnd[64];
extern const i32 RookPstMid[64];  // depends on the file alone
extern const i32 QueenPstMid[64];
extern const i32 QueenPstEnd[64];
extern const i32 KingPstMid[64];
extern const i32 KingPstEnd[64];

// Pawns and rooks have no endgame placement table.
