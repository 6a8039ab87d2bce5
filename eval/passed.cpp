// Passed pawns against pieces and kings.
#include "eval/passed.h"

#include "eval/colour.h"
#include "eval/material.h"
#include "eval/trace.h"

namespace {

// Indexed by the pawn's relative rank 1..8 (entry 0 unused); only ranks 4..7 score.
constexpr i32 QueenEndingPassed[9] = {0, 0, 0, 0, 5, 10, 20, 40, 0};
constexpr i32 QueenAheadPenalty[9] = {0, 0, 0, 0, 0, 0, 0, 10, 0};
constexpr i32 RookAheadPenalty[9] = {0, 0, 0, 0, 0, 0, 25, 50, 0};
constexpr i32 RookCutOffPenalty[9] = {0, 0, 0, 0, 5, 10, 20, 30, 0};
constexpr i32 EnemyKingWeight[9] = {0, 0, 0, 0, 2, 4, 6, 10, 0};
constexpr i32 OwnKingWeight[9] = {0, 0, 0, 0, 1, 2, 3, 5, 0};
constexpr i32 KingEscort[9] = {0, 0, 0, 0, 5, 12, 25, 50, 0};
constexpr i32 StopSquareFree[9] = {0, 0, 0, 0, 2, 3, 5, 10, 0};
constexpr i32 NoOwnPieceAhead[9] = {0, 0, 0, 0, 0, 0, 5, 10, 0};
constexpr i32 NoEnemyPieceAhead[9] = {0, 0, 0, 0, 0, 10, 30, 50, 0};
constexpr i32 SafePath[9] = {0, 0, 0, 0, 0, 10, 20, 40, 0};

inline i32 Distance(int a, int b) { return a > b ? a - b : b - a; }

template <int Us>
i32 PasserDistance(int kingSq, int target) {
  const i32 dr = Distance(RankOfSq(kingSq), RankOfSq(target));
  const i32 df = Distance(FileOfSq(kingSq), FileOfSq(target));
  const bool beyond = Us == White ? RankOfSq(kingSq) > RankOfSq(target) : RankOfSq(kingSq) < RankOfSq(target);
  const i32 v = beyond ? 3 * dr : 6 * dr;
  return v > 6 * df ? v : 6 * df;
}

// The enemy rook or queen that decides whether a heavy piece behind the pawn
// sees its whole path: the highest square of all black rooks and queens
// against a white pawn, the lowest of all white ones against a black pawn,
// whether or not that piece is the one behind. Not a mirror image on ties:
// of two candidates on the same rank the white pawn's test takes the one
// nearer the h-file, the black pawn's test the one nearer the a-file.
template <int Us>
int DecidingHeavyPiece(Bitboard enemyHeavy) {
  return Us == White ? HighestBit(enemyHeavy) : LowestBit(enemyHeavy);
}

template <int Us>
void ScorePasser(const TBoard& board, int s, i32 flag, Bitboard attackedByUs, Bitboard attackedByThem, i32& mid,
                 i32& end) {
  constexpr int Them = Us ^ 1;
  const int r = RelativeRank<Us>(s);
  const int stop = s + Forward<Us>;
  const Bitboard ahead = RayAhead<Us>(s);
  i32 m = 0, e = 0;

  if (flag & MatQueenEnding) {
    m += QueenEndingPassed[r];
    e += QueenEndingPassed[r];
    if (board.PieceBB[PieceOf<Us>(Queen)] & ahead) e -= QueenAheadPenalty[r];
  }
  if (flag & MatRookEnding) {
    if (board.PieceBB[PieceOf<Us>(Rook)] & ahead) e -= RookAheadPenalty[r];
    // A rook pawn whose king the enemy rook cuts off on the next file.
    const Bitboard enemyRooks = board.PieceBB[PieceOf<Them>(Rook)];
    const int f = FileOfSq(s) + 1;
    if ((f == 1 && (enemyRooks & FileBB[1])) || (f == 8 && (enemyRooks & FileBB[6]))) e -= RookCutOffPenalty[r];
  }

  const int ownKing = board.KingSq[Us], enemyKing = board.KingSq[Them];
  e += PasserDistance<Us>(enemyKing, stop) * EnemyKingWeight[r];
  e -= PasserDistance<Us>(ownKing, stop) * OwnKingWeight[r];
  if (KingAttacks[stop] & SquareBit(ownKing)) e += RelativeRank<Us>(ownKing) > r ? KingEscort[r] : KingEscort[r] / 2;

  if (!(board.Occupied[2] & SquareBit(stop))) e += StopSquareFree[r];
  if (!(board.Occupied[Us] & ahead)) e += NoOwnPieceAhead[r];
  if (!(board.Occupied[Them] & ahead)) e += NoEnemyPieceAhead[r];

  Bitboard unsafe = ahead & (attackedByThem | board.Occupied[Them]);
  const Bitboard enemyHeavy = board.PieceBB[PieceOf<Them>(Rook)] | board.PieceBB[PieceOf<Them>(Queen)];
  if (enemyHeavy & RayBehind<Us>(s)) {
    // A heavy piece behind the pawn with nothing in between attacks the whole path.
    const int x = DecidingHeavyPiece<Us>(enemyHeavy);
    if (!(Between[x][s] & board.Occupied[2])) unsafe = ahead;
  }
  if (!(unsafe & ~attackedByUs)) e += SafePath[r];

  mid += SignOf<Us> * m;
  end += SignOf<Us> * e;
}

template <int Us>
void ScorePassers(const TBoard& board, Bitboard passers, i32 flag, Bitboard attackedByUs, Bitboard attackedByThem,
                  i32& mid, i32& end) {
  for (Bitboard set = passers & board.PieceBB[PieceOf<Us>(Pawn)]; set; set &= set - 1) {
    const int s = LowestBit(set);
    // Pawns never stand on their last rank, so the stop square is on the board.
    const int r = RelativeRank<Us>(s);
    if (r < 4 || r > 7) continue;
    ScorePasser<Us>(board, s, flag, attackedByUs, attackedByThem, mid, end);
  }
}

}  // namespace

i32 PasserDistanceWhite(int kingSq, int target) { return PasserDistance<White>(kingSq, target); }
i32 PasserDistanceBlack(int kingSq, int target) { return PasserDistance<Black>(kingSq, target); }

template <bool Trace>
void EvaluatePassedPawns(const TBoard& board, i32& mid, i32& end, Bitboard passers, Bitboard attackedByWhite,
                         Bitboard attackedByBlack, i32 m, TEvalTrace* trace) {
  const i32 flag = MatTable[m].flag;
  ScorePassers<White>(board, passers, flag, attackedByWhite, attackedByBlack, mid, end);
  TraceStep<Trace>(trace, TracePassed, White, mid, end);
  ScorePassers<Black>(board, passers, flag, attackedByBlack, attackedByWhite, mid, end);
  TraceStep<Trace>(trace, TracePassed, Black, mid, end);
}

template void EvaluatePassedPawns<false>(const TBoard&, i32&, i32&, Bitboard, Bitboard, Bitboard, i32, TEvalTrace*);
template void EvaluatePassedPawns<true>(const TBoard&, i32&, i32&, Bitboard, Bitboard, Bitboard, i32, TEvalTrace*);
