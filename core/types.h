// Basic codes shared by every module: squares, sides, pieces, move words.
#pragma once

#include <cstdint>

using u8 = uint8_t;
using u32 = uint32_t;
using u64 = uint64_t;
using i32 = int32_t;
using i64 = int64_t;
using Bitboard = uint64_t;

// A move word: from-square bits 0-5, to-square bits 6-11, promotion type
// bits 12-14, capture flag bit 15. 0 means "no move".
using Move = uint32_t;

enum Side : int { White = 0, Black = 1 };

enum PieceType : int { Empty = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };

constexpr u32 CaptureFlag = 0x8000;
constexpr u32 PromoMask = 0x7000;
constexpr u32 NotQuietMask = 0xF000;  // capture or promotion

constexpr int MoveFrom(Move m) { return int(m & 63); }
constexpr int MoveTo(Move m) { return int((m >> 6) & 63); }
constexpr int MovePromo(Move m) { return int((m >> 12) & 7); }
constexpr bool IsCapture(Move m) { return (m & CaptureFlag) != 0; }
constexpr bool IsPromotion(Move m) { return (m & PromoMask) != 0; }
constexpr bool IsQuiet(Move m) { return (m & NotQuietMask) == 0; }
constexpr Move MakeMoveWord(int from, int to, u32 flags = 0) { return Move(from) | (Move(to) << 6) | flags; }

constexpr int FileOfSq(int s) { return s & 7; }
constexpr int RankOfSq(int s) { return s >> 3; }

// An array indexed by a signed code Lo..Hi (piece codes run -6..6), so that
// tables keep the engine's natural indexing without offset arithmetic at
// every use.
template <typename T, int Lo, int Hi>
struct SignedArray {
  T v[Hi - Lo + 1];
  constexpr T& operator[](int i) { return v[i - Lo]; }
  constexpr const T& operator[](int i) const { return v[i - Lo]; }
};
