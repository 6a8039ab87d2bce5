// Colour-relative helpers for evaluation terms written once for both sides:
// a term scored for Us reads squares, ranks and directions through these and
// adds its amounts with Us's sign (white +1, black -1).
#pragma once

#include "board/board.h"
#include "core/tables.h"

template <int Us>
constexpr i32 SignOf = Us == White ? 1 : -1;

// Piece code of a piece type for side Us (black codes are negative).
template <int Us>
constexpr int PieceOf(int type) {
  return Us == White ? type : -type;
}

// One rank towards the enemy.
template <int Us>
constexpr int Forward = Us == White ? 8 : -8;

constexpr Bitboard SquareBit(int s) { return Bitboard(1) << s; }

// Rank 1..8 of s as seen from Us's side of the board.
template <int Us>
inline int RelativeRank(int s) {
  return Us == White ? RankOfSq(s) + 1 : 8 - RankOfSq(s);
}

// The squares of rank r (1..8) as seen from Us's side.
template <int Us>
inline Bitboard RelativeRankBB(int r) {
  return RankBB[Us == White ? r - 1 : 8 - r];
}

// Squares of s's file in front of s, seen from Us, and behind it.
template <int Us>
inline Bitboard RayAhead(int s) {
  return Us == White ? RayNorth[s] : RaySouth[s];
}
template <int Us>
inline Bitboard RayBehind(int s) {
  return Us == White ? RaySouth[s] : RayNorth[s];
}

// Of a non-empty set on a ray ahead of Us's piece, the square nearest to the
// piece: rays north run towards higher squares, rays south towards lower.
template <int Us>
inline int NearestAhead(Bitboard set) {
  return Us == White ? LowestBit(set) : HighestBit(set);
}
