// Piece activity: placement, mobility, outposts, attacks on weak enemy
// units, threats by and against pawns, bishop colour complexes and trapped
// bishops, rook files and ranks, the seventh rank, and the collection of the
// king attack and of each side's attack sets on the way.
#pragma once

#include "board/board.h"

struct TEvalTrace;

// Everything one evaluation shares between its terms. Index [side] is white
// 0, black 1; the accumulators count white's advantage.
struct TEvalInfo {
  i32 mid, end;
  Bitboard PawnAttackSet[2];  // squares the side's pawns attack
  Bitboard Zone[2];           // KingZone of the side's king
  Bitboard ZoneWide[2];       // KingZoneWide of the side's king
  Bitboard LoosePieces[2];    // the side's men, king included, its pawns do not defend
  Bitboard MobilityArea[2];   // where the side's minor pieces count mobility
  Bitboard DefendedMinors[2]; // the side's knights and bishops its pawns defend
  Bitboard KnightUnion[2], BishopUnion[2], RookUnion[2], QueenUnion[2];
  Bitboard Attacked[2];       // every square the side attacks: pawns, pieces, king (after the pieces)
  i32 AttackWeight[2];   // weights of the side's pieces reaching the enemy wide zone
  i32 AttackerCount[2];  // the side's attackers reaching the enemy king zone
  i32 ThreatCount[2];    // threats the side makes against enemy pieces
  i32 LightBlocked[2], DarkBlocked[2];  // bishop obstruction weights of the side's pawns
};

// Fills the shared sets and counters for a position; the accumulators start
// from mid and end.
void PrepareEvalInfo(const TBoard& board, i32 blocked, i32 mid, i32 end, TEvalInfo& info);

// The piece terms, in the order the evaluation runs them. Each side's rooks
// need the other side's knight and bishop attacks, its queens also the rook
// attacks, so this order is fixed.
// Trace: record each kind and side in trace (the evaluation breakdown).
template <bool Trace = false>
void EvaluatePieces(const TBoard& board, TEvalInfo& info, TEvalTrace* trace = nullptr);

// After all pieces: multiple threats and undefended minor pieces.
template <bool Trace = false>
void EvaluateThreats(const TBoard& board, TEvalInfo& info, TEvalTrace* trace = nullptr);
