// Side-relative pawn geometry of the generators and the perft counter,
// written once for both colours.
#pragma once

#include "core/types.h"

constexpr Bitboard FileA = 0x0101010101010101ULL;
constexpr Bitboard FileH = FileA << 7;

template <int Us>
struct TSide {
  static constexpr int Them = Us ^ 1;
  static constexpr int Sign = Us == White ? 1 : -1;
  static constexpr int Up = Us == White ? 8 : -8;
  static constexpr Bitboard ThirdRank = Us == White ? 0xFF0000ULL : 0xFF0000000000ULL;
  static constexpr Bitboard SeventhRank = Us == White ? 0xFF000000000000ULL : 0xFF00ULL;
  static constexpr Bitboard PromotionRank = Us == White ? 0xFF00000000000000ULL : 0xFFULL;
  static constexpr Bitboard StartRank = Us == White ? 0xFF00ULL : 0xFF000000000000ULL;
  static Bitboard Forward(Bitboard b) { return Us == White ? b << 8 : b >> 8; }
  // Capture towards the a-file (white +7, black -9) and the h-file (white +9, black -7).
  static constexpr int TowardsA = Us == White ? 7 : -9;
  static constexpr int TowardsH = Us == White ? 9 : -7;
  static Bitboard CaptureTowardsA(Bitboard pawns) {
    return Us == White ? (pawns & ~FileA) << 7 : (pawns & ~FileA) >> 9;
  }
  static Bitboard CaptureTowardsH(Bitboard pawns) {
    return Us == White ? (pawns & ~FileH) << 9 : (pawns & ~FileH) >> 7;
  }
};
