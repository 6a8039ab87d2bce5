// Material balance and the material hash.
#include "eval/material.h"

#include "eval/endgame.h"

constinit thread_local TMatHash* MatTable = nullptr;

namespace {

// Corrections indexed by the owner's pawn count 0..8: rooks gain on open
// boards, knights on closed ones, and the bishop pair matters more when
// pawns are few.
constexpr i32 RookPawnAdjust[9] = {25, 20, 15, 10, 5, 0, -5, -10, -15};        // middle game, per rook
constexpr i32 KnightPawnAdjust[9] = {-25, -20, -15, -10, -5, 0, 5, 10, 15};    // endgame, per knight
constexpr i32 BishopPairAdjust[9] = {15, 12, 9, 6, 3, 0, -3, -6, -9};          // endgame, per pair

constexpr i32 PawnMid = 80, KnightMid = 265, BishopMid = 280, RookMid = 405, QueenMid = 800;
constexpr i32 PawnEnd = 120, KnightEnd = 355, BishopEnd = 360, RookEnd = 610, QueenEnd = 1150;

// A side never has more than eight pawns in play; the clamp only keeps a
// hand-made position from reading past the tables.
inline i32 PawnIndex(i32 pawns) { return pawns > 8 ? 8 : pawns; }

i32 MaterialFlags(const TMatCounts& c) {
  i32 flag = 0;
  if (c.BQ >= 1 && c.r >= 5) flag |= MatWhiteKingSafety;
  if (c.WQ >= 1 && c.m >= 5) flag |= MatBlackKingSafety;
  if (c.WP == 0 && c.BP == 0) flag |= MatNoPawns;
  if (c.pawnEnding) flag |= MatPawnEnding;
  if ((c.m == 1 && c.WB == 1 && c.r == 0 && c.WP >= 1) || (c.r == 1 && c.BB == 1 && c.m == 0 && c.BP >= 1))
    flag |= MatBishopAndPawns;
  if (c.m == 2 && c.r == 2 && c.WR == 1 && c.BR == 1) flag |= MatRookEnding;
  if (c.m == 4 && c.r == 4 && c.WQ == 1 && c.BQ == 1) flag |= MatQueenEnding;
  if (c.WP == 0 && c.BP == 0 &&
      ((c.m == 2 && c.r == 0 && c.WN == 1 && c.WB == 1) || (c.r == 2 && c.m == 0 && c.BN == 1 && c.BB == 1)))
    flag |= MatBishopKnightMate;
  if (c.m == 1 && c.r == 1 && c.WB == 1 && c.BB == 1) flag |= MatBishopEnding;
  return flag;
}

void MaterialScores(const TMatCounts& c, i32& mid, i32& end) {
  PieceValues(c, mid, end);
  mid += c.WR * RookPawnAdjust[PawnIndex(c.WP)] - c.BR * RookPawnAdjust[PawnIndex(c.BP)];
  end += c.WN * KnightPawnAdjust[PawnIndex(c.WP)] - c.BN * KnightPawnAdjust[PawnIndex(c.BP)];

  // Minor majority.
  if (c.l > c.o) {
    mid += 20;
    end += 5;
  } else if (c.l < c.o) {
    mid -= 20;
    end -= 5;
  }

  // Bishop pair, worth a little more when the opponent has no minor left.
  if (c.WB >= 2) {
    mid += 35;
    end += 55 + BishopPairAdjust[PawnIndex(c.WP)];
    if (c.o == 0) {
      mid += 5;
      end += 5;
    }
  }
  if (c.BB >= 2) {
    mid -= 35;
    end -= 55 + BishopPairAdjust[PawnIndex(c.BP)];
    if (c.l == 0) {
      mid -= 5;
      end -= 5;
    }
  }

  // Redundant majors: a second rook (or a rook beside a queen) adds less.
  if (c.WR >= 2) {
    mid -= 16;
    end -= 32;
  }
  if (c.BR >= 2) {
    mid += 16;
    end += 32;
  }
  if (c.WR + c.WQ >= 2) {
    mid -= 8;
    end -= 16;
  }
  if (c.BR + c.BQ >= 2) {
    mid += 8;
    end += 16;
  }
}

// Saturate into the 16-bit entry fields; reachable material always fits,
// so this only guards hand-made positions with absurd piece counts.
int16_t Store16(i32 v) { return int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

}  // namespace

void PieceValues(const TMatCounts& c, i32& mid, i32& end) {
  mid = PawnMid * (c.WP - c.BP) + KnightMid * (c.WN - c.BN) + BishopMid * (c.WB - c.BB) +
        RookMid * (c.WR - c.BR) + QueenMid * (c.WQ - c.BQ);
  end = PawnEnd * (c.WP - c.BP) + KnightEnd * (c.WN - c.BN) + BishopEnd * (c.WB - c.BB) +
        RookEnd * (c.WR - c.BR) + QueenEnd * (c.WQ - c.BQ);
}

TMatCounts CountMaterial(const TBoard& board) {
  TMatCounts c{};
  c.WP = PopCount(board.PieceBB[Pawn]);
  c.BP = PopCount(board.PieceBB[-Pawn]);
  c.WN = PopCount(board.PieceBB[Knight]);
  c.BN = PopCount(board.PieceBB[-Knight]);
  c.WB = PopCount(board.PieceBB[Bishop]);
  c.BB = PopCount(board.PieceBB[-Bishop]);
  c.WR = PopCount(board.PieceBB[Rook]);
  c.BR = PopCount(board.PieceBB[-Rook]);
  c.WQ = PopCount(board.PieceBB[Queen]);
  c.BQ = PopCount(board.PieceBB[-Queen]);
  c.m = 4 * c.WQ + 2 * c.WR + c.WN + c.WB;
  c.r = 4 * c.BQ + 2 * c.BR + c.BN + c.BB;
  c.l = c.WN + c.WB;
  c.o = c.BN + c.BB;
  c.K = 9 * c.WQ + 5 * c.WR + 3 * (c.WN + c.WB);
  c.L = 9 * c.BQ + 5 * c.BR + 3 * (c.BN + c.BB);
  c.pawnEnding = c.m == 0 && c.r == 0 && c.WP + c.BP >= 1;
  return c;
}

i32 EvaluateMaterial(const TBoard& board) {
  const i32 slot = i32(board.MatKey & MatSlotMask);
  TMatHash& e = MatTable[slot];
  if (e.MatKey == board.MatKey) return slot;

  const TMatCounts c = CountMaterial(board);
  i32 mid, end;
  MaterialScores(c, mid, end);

  i32 phase = c.WN + c.WB + c.BN + c.BB + 3 * (c.WR + c.BR) + 6 * (c.WQ + c.BQ);
  if (phase > 32) phase = 32;

  u8 wmul, bmul;
  ScaleFactors(c, wmul, bmul);

  e.MatKey = board.MatKey;
  e.scoreMid = Store16(mid);
  e.scoreend = Store16(end);
  e.phase = u8(phase);
  // Minor count when nearly all pieces are still on; nothing reads it.
  i32 minors = c.l + c.o;
  e.spacemul = u8(phase >= 26 ? (minors > 255 ? 255 : minors) : 0);
  e.Wmul = wmul;
  e.Bmul = bmul;
  e.flag = MaterialFlags(c);
  return slot;
}

