// Zobrist tables and the from-scratch computation of the three keys.
#pragma once

#include "board/board.h"

extern SignedArray<u64[64], -6, 6> ZobristPiece;  // row 0: en-passant keys
extern u64 ZobristPawn[2][64];
extern u64 ZobristCastle[16];
// Material keys by piece and count. A set-up holds at most MaxSetupKind of
// a kind, and promotions can add at most a side's pawns to one kind.
constexpr int MaxKindCount = 2 * MaxSetupKind;
extern SignedArray<u32[MaxKindCount + 1], -5, 5> ZobristMat;
constexpr u64 SideKey = 0x5157BEEC0E5D3846ULL;

u64 ComputeKey(const TBoard& board);
u64 ComputePawnKey(const TBoard& board);
u32 ComputeMatKey(const TBoard& board);
