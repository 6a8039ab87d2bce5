// Pawn structure, cached per pawn structure in the pawn hash together with
// the king shelter values that depend on the pawns.
#pragma once

#include "board/board.h"

// One pawn hash entry.
struct TPawnHash {
  u64 PawnKey;
  int16_t scoremid;  // pawn-structure score for the middle game, white minus black
  int16_t scoreend;  // pawn-structure score for the endgame, white minus black
  Bitboard PasserBB; // passed pawns of both sides
  int16_t wsafety;   // cached shelter value of the white king
  int16_t bsafety;   // cached shelter value of the black king
  u8 wking;          // clamped file 2..7 wsafety was computed for; 255 = not computed
  u8 bking;          // the same for bsafety
  // Bishop obstruction weights, one byte each: white pawns on light squares,
  // white on dark, black on light, black on dark (bits 0-7, 8-15, 16-23, 24-31).
  i32 blocked;
  u8 wcastle;  // Castling & 3 when wsafety was computed (or the entry filled)
  u8 bcastle;  // Castling & 12, the same for bsafety
};

// The low 16 bits of the key pick the slot.
constexpr u64 PawnSlotMask = 0xFFFF;

// Zero-filled at start-up and never cleared; a slot is valid while its key
// matches the position's PawnKey. Each search thread has its own (TEvalCaches).
extern constinit thread_local TPawnHash* PawnTable;

// Derived pawn geometry, filled by InitPawnMasks.
// Squares on the two neighbouring files within two ranks either way.
extern Bitboard PawnNeighbourhood[64];
extern Bitboard FilesEast[64];     // every square on a file east of s
extern Bitboard FilesWest[64];     // every square on a file west of s
extern Bitboard TwoFilesWest[64];  // the square two files west on the same rank, if any

// Byte extraction of TPawnHash::blocked.
inline i32 WhiteLightBlocked(i32 blocked) { return blocked & 0xFF; }
inline i32 WhiteDarkBlocked(i32 blocked) { return (blocked >> 8) & 0xFF; }
inline i32 BlackLightBlocked(i32 blocked) { return (blocked >> 16) & 0xFF; }
inline i32 BlackDarkBlocked(i32 blocked) { return (u32(blocked) >> 24) & 0xFF; }

// Returns the slot of the valid PawnTable entry for the position, filling it on a miss.
i32 EvaluatePawns(const TBoard& board);

void InitPawnMasks();  // fills the derived pawn tables
