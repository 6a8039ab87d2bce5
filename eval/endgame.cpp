// Scale factors for drawish material and the endgame recognisers.
#include "eval/endgame.h"

#include "core/tables.h"

namespace {

// The material of one side, seen as "us" or "them" by the scale rules.
struct TSideMaterial {
  i32 P, N, B, R, Q;
  i32 units;   // 4Q + 2R + N + B
  i32 minors;  // N + B
  i32 heavy;   // 9Q + 5R + 3(N + B)
};

// Table A: the side to be scaled has no pawn. Rows are tested top to bottom
// and every matching row overrides the value of the rows above it.
u8 ScaleWithoutPawns(const TSideMaterial& us, const TSideMaterial& them, u8 v) {
  const i32 m = us.units, r = them.units;
  const bool themRook = them.R >= 1, themQueen = them.Q >= 1;
  const bool themTwoKnights = r == 2 && them.N == 2;

  if (m <= 1) v = 0;
  if (m == 2) {
    if (us.N == 2 && r == 0) v = them.P == 0 ? 0 : 3;
    if (r == 1) v = 1;
    if (us.B == 2 && r == 1 && them.N == 1) v = 8;
    if (us.R == 1 && r == 1 && them.N == 1) v = 2;
    if (r >= 2) v = 1;
  }
  if (m == 3) {
    if (us.R == 1) {  // a rook and a minor
      if (r == 2 && themRook) v = 1;
      if (r == 2 && !themRook) v = 2;
      if (us.B == 1 && themTwoKnights) v = 6;
      if (r >= 3) v = 2;
    } else {  // three minors
      if (us.N == 2 && r == 2 && themRook) v = 2;
      if (us.B == 2 && r == 2 && themRook) v = 7;
      if (r == 2 && !themRook) v = 2;
      if (us.B == 2 && themTwoKnights) v = 4;
      if (r >= 3) v = 2;
    }
  }
  if (m == 4) {
    if (us.Q == 1) {
      if (themTwoKnights) v = 2;
      if (r == 2 && them.N == 1 && them.B == 1) v = 8;
      if (r == 2 && them.B == 2) v = 7;
      if (r >= 3) v = 1;
    } else if (us.R == 2) {
      if (r == 2 && !themRook) v = 7;
      if (r == 3) v = 2;
      if (r >= 4) v = 1;
    } else if (us.R == 1) {  // a rook and two minors
      if (r == 3 && themRook) v = 3;
      if (r == 3 && !themRook) v = 2;
      if (r >= 4) v = 2;
    } else {  // four minors
      if (r == 3 && themRook) v = 4;
      if (r == 3 && !themRook) v = 2;
      if (r == 4 && themQueen) v = 8;
      if (r == 4 && !themQueen) v = 1;
      if (r >= 5) v = 1;
    }
  }
  if (m == 5) {
    if (us.Q == 1) {  // a queen and a minor
      if (r == 4) v = 2;
      if (us.N == 1 && r == 4 && them.R == 2) v = 3;
      if (us.B == 1 && r == 4 && them.R == 2) v = 7;
      if (r >= 5) v = 1;
    } else if (us.R == 1) {  // a rook and three minors
      if (r == 4 && themQueen) v = 9;
      if (r == 4 && them.R == 2) v = 7;
      if (r == 4 && them.R == 1) v = 3;
      if (r == 4 && !themRook && !themQueen) v = 1;
      if (r >= 5) v = 1;
    } else if (us.R == 2) {  // two rooks and a minor; five minors match no row
      if (us.B == 1 && r == 4 && themQueen) v = 8;
      if (us.N == 1 && r == 4 && themQueen) v = 7;
      if (r == 4 && them.R == 2) v = 3;
      if (r == 4 && them.R == 1) v = 2;
      if (r == 4 && !themRook && !themQueen) v = 1;
      if (r >= 5) v = 1;
    }
  }
  if (m >= 6) {
    const i32 K = us.heavy, L = them.heavy;
    if (K > L + 4)
      v = 9;
    else if (K == L + 4)
      v = 7;
    else if (K == L + 3)
      v = 4;
    else if (K == L + 2)
      v = 2;
    else
      v = 1;
  }
  return v;
}

// Table B: the side to be scaled has exactly one pawn.
u8 ScaleWithOnePawn(const TSideMaterial& us, const TSideMaterial& them, u8 v) {
  const i32 m = us.units, r = them.units;
  if (m == 1 && r == 1) v = 3;
  if (m == 2 && us.N == 2 && r == 1) v = them.P == 0 ? 3 : 5;
  if (m == 2 && us.R == 1 && r == 1) v = 7;
  if (m == 2 && us.R == 1 && r == 2 && them.R == 1) v = 8;
  if (m == 2 && us.minors == 2 && r == 2) v = 4;
  if (m >= 3 && us.minors >= 1 && r == m) v = 3;
  if (m >= 3 && us.minors == 0 && r == m) v = 5;
  if (m == 4 && us.Q == 1 && r == 4) v = 7;
  return v;
}

u8 ScaleForSide(const TSideMaterial& us, const TSideMaterial& them, u8 start) {
  if (us.P == 0) return ScaleWithoutPawns(us, them, start);
  if (us.P == 1) return ScaleWithOnePawn(us, them, start);
  return start;
}

bool OnlyOnFile(Bitboard pawns, int file) { return pawns != 0 && (pawns & ~FileBB[file]) == 0; }

}  // namespace

const i32 KingProximity[8] = {0, 0, 50, 40, 30, 20, 10, 0};

i32 KingDistance(int a, int b) {
  const i32 dr = RankOfSq(a) - RankOfSq(b), df = FileOfSq(a) - FileOfSq(b);
  const i32 ar = dr < 0 ? -dr : dr, af = df < 0 ? -df : df;
  return ar > af ? ar : af;
}

void ScaleFactors(const TMatCounts& c, u8& wmul, u8& bmul) {
  u8 start = 10;
  if (c.pawnEnding) start = 14;  // pawn endings are decided by the pawns: amplify
  if (c.m == 1 && c.r == 1 && c.WN == 1 && c.BN == 1) start = 12;
  const TSideMaterial white{c.WP, c.WN, c.WB, c.WR, c.WQ, c.m, c.l, c.K};
  const TSideMaterial black{c.BP, c.BN, c.BB, c.BR, c.BQ, c.r, c.o, c.L};
  wmul = ScaleForSide(white, black, start);
  bmul = ScaleForSide(black, white, start);
}

namespace {

constexpr int A1 = 0, H1 = 7, A8 = 56, H8 = 63;
constexpr int FileA = 0, FileH = 7;

// A rook's pawn that the defending king can reach in front of: no way through.
bool RookPawnDraw(const TBoard& b) {
  const Bitboard wp = b.PieceBB[Pawn], bp = b.PieceBB[-Pawn];
  const int wk = b.KingSq[White], bk = b.KingSq[Black];
  return (OnlyOnFile(wp, FileA) && KingDistance(bk, A8) < 2) || (OnlyOnFile(wp, FileH) && KingDistance(bk, H8) < 2) ||
         (OnlyOnFile(bp, FileA) && KingDistance(wk, A1) < 2) || (OnlyOnFile(bp, FileH) && KingDistance(wk, H1) < 2);
}

// The same, when the bishop does not control the promotion square.
bool WrongBishopDraw(const TBoard& b) {
  const Bitboard wp = b.PieceBB[Pawn], bp = b.PieceBB[-Pawn];
  const Bitboard wb = b.PieceBB[Bishop], bb = b.PieceBB[-Bishop];
  const int wk = b.KingSq[White], bk = b.KingSq[Black];
  return (OnlyOnFile(wp, FileA) && (wb & DarkSquares) && KingDistance(bk, A8) < 2) ||
         (OnlyOnFile(wp, FileH) && (wb & LightSquares) && KingDistance(bk, H8) < 2) ||
         (OnlyOnFile(bp, FileA) && (bb & LightSquares) && KingDistance(wk, A1) < 2) ||
         (OnlyOnFile(bp, FileH) && (bb & DarkSquares) && KingDistance(wk, H1) < 2);
}

// Value of driving the bare king into the corner of the bishop's colour.
i32 MatingValue(Bitboard bishop, int defendingKing, i32 kingDistance) {
  const auto& table = (bishop & LightSquares) ? MatingLightCorner : MatingDarkCorner;
  return table[defendingKing] + KingProximity[kingDistance];
}

}  // namespace

bool EvaluateEndgame(const TBoard& board, int m, i32& mid, i32& end) {
  const i32 flag = MatTable[u32(m) & MatSlotMask].flag;
  bool draw = false;
  if (flag & MatPawnEnding) {
    draw = RookPawnDraw(board);
  } else if (flag & MatNoPawns) {
    const int wk = board.KingSq[White], bk = board.KingSq[Black];
    const i32 d = KingDistance(wk, bk);
    if (flag & MatBishopKnightMate) {
      if (board.PieceBB[Bishop])
        mid += MatingValue(board.PieceBB[Bishop], bk, d);
      else
        mid -= MatingValue(board.PieceBB[-Bishop], wk, d);
      end = mid;
      return true;
    }
    // Without pawns the stronger side needs its king close. A balance of
    // exactly 0 counts for black: a deliberate asymmetry.
    if (mid > 0)
      mid += KingProximity[d];
    else
      mid -= KingProximity[d];
    end = mid;
    return false;
  }
  if (!draw && (flag & MatBishopAndPawns)) draw = WrongBishopDraw(board);
  if (draw) {
    mid = end = 0;
    return true;
  }
  return false;
}
