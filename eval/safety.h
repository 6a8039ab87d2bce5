// King safety: the pawn shelter and storm in front of each king (cached in
// the pawn hash entry) and the attack value built from the pieces that reach
// the squares around the enemy king.
#pragma once

#include "board/board.h"

// Attack weights of the pieces that reach the enemy king's wide zone.
constexpr i32 KnightAttackWeight = 15;
constexpr i32 BishopAttackWeight = 15;
constexpr i32 RookAttackWeight = 30;
constexpr i32 QueenAttackWeight = 60;

// Quadratic in the number of attackers near the king, flat from eight on.
extern const i32 KingAttackScale[17];

// Scale for any attacker count; counts beyond the table (only possible with
// many promoted pieces) read the plateau 64.
inline i32 AttackScaleFor(i32 count) {
  if (count < 0) return 0;
  return count > 16 ? 64 : KingAttackScale[count];
}

// The king and its neighbours.
Bitboard KingZone(int kingSq);
// The king zone widened by one rank towards the enemy.
Bitboard KingZoneWideWhite(int kingSq);
Bitboard KingZoneWideBlack(int kingSq);

// Shelter-and-storm value (larger = weaker) of a king on file kf with the
// given edge and centre neighbour files, all 1..8.
i32 ShelterWhite(const TBoard& board, int kf, int edge, int centre);
i32 ShelterBlack(const TBoard& board, int kf, int edge, int centre);

// Shelter value of the king on kingSq, read from the pawn entry in slot p
// when it still holds for the king's file and castling rights, otherwise
// computed (with the castling alternatives) and stored there.
i32 KingShelterWhite(const TBoard& board, int kingSq, i32 p);
i32 KingShelterBlack(const TBoard& board, int kingSq, i32 p);

// One side's attack value on the enemy king: the summed attack weight scaled
// by the attacker count, reduced without a queen, plus the enemy king's
// shelter value.
i32 KingAttackValue(i32 weight, i32 attackers, bool hasQueen, i32 minorsAndRooks, i32 enemyShelter);
