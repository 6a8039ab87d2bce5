// Piece activity terms, written once per colour.
#include "eval/pieces.h"

#include "board/attacks.h"
#include "eval/colour.h"
#include "eval/params.h"
#include "eval/pawn.h"
#include "eval/safety.h"
#include "eval/trace.h"

namespace {

constexpr Bitboard FileA = 0x0101010101010101ULL;
constexpr Bitboard FileH = 0x8080808080808080ULL;

// Files b-g of the ranks where a piece, once there, is hard to dislodge.
constexpr Bitboard OutpostRanks[2] = {0x00007E7E7E000000ULL, 0x0000007E7E7E0000ULL};

// Mobility: a fixed amount for each square reached (the queen's is 2 and 2).
// Worked out as a product, it adds no table read to the chain of loads that
// finds the squares.
constexpr i32 KnightMobilityMid = 6, KnightMobilityEnd = 8;
constexpr i32 BishopMobilityMid = 5, BishopMobilityEnd = 5;
constexpr i32 RookMobilityMid = 2, RookMobilityEnd = 3;

// Bishops shut in by a pawn, by square as seen from the bishop's side: the
// pawn's square, whether it is an enemy pawn, and the penalty. A bishop
// behind an enemy pawn chain is nearly lost; one behind its own pawn on the
// rim is just poor.
struct TTrappedBishop {
  int pawnSq;  // -1: no pattern on this square
  bool enemyPawn;
  i32 penalty;
};

constexpr int Sq(char file, int rank) { return (rank - 1) * 8 + (file - 'a'); }

struct TTrappedTable {
  TTrappedBishop at[64];
};

constexpr TTrappedTable MakeTrappedTable() {
  TTrappedTable t{};
  for (auto& e : t.at) e = {-1, false, 0};
  t.at[Sq('a', 7)] = {Sq('b', 6), true, 75};
  t.at[Sq('h', 7)] = {Sq('g', 6), true, 75};
  t.at[Sq('a', 6)] = {Sq('b', 5), false, 37};
  t.at[Sq('h', 6)] = {Sq('g', 5), false, 37};
  t.at[Sq('h', 2)] = {Sq('g', 3), false, 37};
  t.at[Sq('a', 2)] = {Sq('b', 3), false, 37};
  t.at[Sq('h', 1)] = {Sq('f', 3), true, 75};
  t.at[Sq('a', 1)] = {Sq('c', 3), true, 75};
  return t;
}
constexpr TTrappedTable TrappedBishops = MakeTrappedTable();

// The pattern squares mirror by rank only (a7 for white is a2 for black).
template <int Us>
constexpr int FlipForSide(int s) {
  return Us == White ? s : s ^ 56;
}

// Placement tables are read from white's side: a black piece on s reads 63 - s.
template <int Us>
constexpr int PstSquare(int s) {
  return Us == White ? s : 63 - s;
}

// Amounts of one piece, from the owner's point of view.
struct TTerm {
  i32 mid = 0, end = 0;
  void Add(i32 m, i32 e) {
    mid += m;
    end += e;
  }
  // Adds the amounts only where c holds, without a branch: these tests go
  // either way from one position to the next, and a missed guess costs more
  // than the two masked additions.
  void AddIf(bool c, i32 m, i32 e) {
    const i32 mask = -i32(c);
    mid += m & mask;
    end += e & mask;
  }
};

template <int Us>
void Commit(TEvalInfo& info, const TTerm& t) {
  info.mid += SignOf<Us> * t.mid;
  info.end += SignOf<Us> * t.end;
}

// The king attack collection of one piece with attack set a.
template <int Us>
void CollectKingAttack(TEvalInfo& info, Bitboard a, i32 weight) {
  constexpr int Them = Us ^ 1;
  if (!(a & info.ZoneWide[Them])) return;
  info.AttackWeight[Us] += weight;
  if (a & info.Zone[Them]) ++info.AttackerCount[Us];
}

// No enemy pawn can ever attack s, and s lies on Us's outpost ranks.
template <int Us>
bool IsSafeOutpost(int s, Bitboard enemyPawns) {
  return (OutpostRanks[Us] & SquareBit(s)) && !(enemyPawns & AdjacentFiles[s] & ForwardRanks[Us][s]);
}

// A piece standing where an enemy pawn attacks it: a threat for the enemy.
template <int Us>
void PawnThreatened(TEvalInfo& info, int s, TTerm& t, i32 mid, i32 end) {
  constexpr int Them = Us ^ 1;
  if (info.PawnAttackSet[Them] & SquareBit(s)) {
    ++info.ThreatCount[Them];
    t.Add(-mid, -end);
  }
}

// The threats a minor piece on s with attacks a makes and suffers, alike for
// knights and bishops; each names the other kind of minor as its target.
template <int Us>
void MinorThreats(TEvalInfo& info, int s, Bitboard a, Bitboard enemyPawns, Bitboard otherMinors,
                  Bitboard enemyHeavy, TTerm& t) {
  constexpr int Them = Us ^ 1;
  const Bitboard unguarded = ~info.PawnAttackSet[Them];
  PawnThreatened<Us>(info, s, t, 5, 7);
  t.AddIf((a & enemyPawns & unguarded) != 0, 3, 4);
  t.AddIf((a & otherMinors & unguarded) != 0, 5, 5);
  if (a & enemyHeavy) {
    ++info.ThreatCount[Us];
    t.Add(7, 10);
  }
}

// The four piece evaluators (and the rook's file term) are inlined into both
// instantiations of EvaluatePieces: called from two places, the compiler
// would otherwise call them out of line, and the search's evaluation would
// pay for the breakdown.
template <int Us>
[[gnu::always_inline]] inline void EvaluateKnights(const TBoard& board, TEvalInfo& info) {
  constexpr int Them = Us ^ 1;
  const Bitboard enemyPawns = board.PieceBB[PieceOf<Them>(Pawn)];
  const Bitboard enemyBishops = board.PieceBB[PieceOf<Them>(Bishop)];
  const Bitboard enemyHeavy = board.PieceBB[PieceOf<Them>(Rook)] | board.PieceBB[PieceOf<Them>(Queen)];
  for (Bitboard set = board.PieceBB[PieceOf<Us>(Knight)]; set; set &= set - 1) {
    const int s = LowestBit(set);
    const Bitboard a = KnightAttacks[s];
    const int q = RelativeRank<Us>(s);
    TTerm t;
    t.Add(KnightPstMid[PstSquare<Us>(s)], KnightPstEnd[PstSquare<Us>(s)]);
    // An enemy pawn three ranks ahead will soon chase the knight away.
    if (q <= 4) t.AddIf((enemyPawns & SquareBit(s + 3 * Forward<Us>)) != 0, q - 5, q - 5);
    info.KnightUnion[Us] |= a;
    CollectKingAttack<Us>(info, a, KnightAttackWeight);
    t.AddIf((a & info.Zone[Us]) != 0, 4, 2);
    MinorThreats<Us>(info, s, a, enemyPawns, enemyBishops, enemyHeavy, t);
    if (IsSafeOutpost<Us>(s, enemyPawns)) {
      t.Add(2, 3);
      if (info.PawnAttackSet[Us] & SquareBit(s)) {
        t.Add(2, 3);
        if (a & (info.Zone[Them] | info.LoosePieces[Them])) {
          t.Add(5, 5);
          if (q == 5) {
            t.Add(3, 3);
            if (FileOfSq(s) == 3 || FileOfSq(s) == 4) t.Add(3, 3);
          }
        }
      }
    }
    const i32 n = PopCount(a & ForwardRanks[Us][s] & info.MobilityArea[Us]);
    t.Add(KnightMobilityMid * n, KnightMobilityEnd * n);
    Commit<Us>(info, t);
  }
}

template <int Us>
[[gnu::always_inline]] inline void EvaluateBishops(const TBoard& board, TEvalInfo& info) {
  constexpr int Them = Us ^ 1;
  const Bitboard ownPawns = board.PieceBB[PieceOf<Us>(Pawn)];
  const Bitboard enemyPawns = board.PieceBB[PieceOf<Them>(Pawn)];
  const Bitboard enemyKnights = board.PieceBB[PieceOf<Them>(Knight)];
  const Bitboard enemyHeavy = board.PieceBB[PieceOf<Them>(Rook)] | board.PieceBB[PieceOf<Them>(Queen)];
  const Bitboard unguarded = ~info.PawnAttackSet[Them];
  for (Bitboard set = board.PieceBB[PieceOf<Us>(Bishop)]; set; set &= set - 1) {
    const int s = LowestBit(set);
    const Bitboard a = BishopAttacks(board, s);
    TTerm t;
    t.Add(BishopPstMid[PstSquare<Us>(s)], BishopPstEnd[PstSquare<Us>(s)]);
    // Pawns on the bishop's colour obstruct it, its own pawns most.
    const bool light = (LightSquares & SquareBit(s)) != 0;
    const Bitboard colour = light ? LightSquares : DarkSquares;
    const i32 p = light ? info.LightBlocked[Us] + info.LightBlocked[Them] / 2
                        : info.DarkBlocked[Us] + info.DarkBlocked[Them] / 2;
    t.Add(-p, -p);
    // Enemy pawns on its colour that it can still reach are targets in the ending.
    const i32 c = PopCount(enemyPawns & colour & unguarded & ForwardRanks[Us][s]);
    t.Add(0, 2 * c);
    if (IsSafeOutpost<Us>(s, enemyPawns) && (info.PawnAttackSet[Us] & SquareBit(s))) {
      t.Add(1, 2);
      if (a & (info.Zone[Them] | info.LoosePieces[Them])) t.Add(3, 4);
    }
    const TTrappedBishop& trap = TrappedBishops.at[FlipForSide<Us>(s)];
    if (trap.pawnSq >= 0) {
      const Bitboard pawns = trap.enemyPawn ? enemyPawns : ownPawns;
      if (pawns & SquareBit(FlipForSide<Us>(trap.pawnSq))) t.Add(-trap.penalty, -trap.penalty);
    }
    info.BishopUnion[Us] |= a;
    CollectKingAttack<Us>(info, a, BishopAttackWeight);
    t.AddIf((a & info.Zone[Us]) != 0, 2, 1);
    MinorThreats<Us>(info, s, a, enemyPawns, enemyKnights, enemyHeavy, t);
    const i32 n = PopCount(a & ForwardRanks[Us][s] & info.MobilityArea[Us]);
    t.Add(BishopMobilityMid * n, BishopMobilityEnd * n);
    Commit<Us>(info, t);
  }
}

// Open and half-open files, and a rook shut in by its own uncastled king.
template <int Us>
[[gnu::always_inline]] inline void RookFile(const TBoard& board, const TEvalInfo& info, int s, i32 mobility, TTerm& t) {
  constexpr int Them = Us ^ 1;
  const Bitboard ownPawns = board.PieceBB[PieceOf<Us>(Pawn)];
  const Bitboard enemyPawns = board.PieceBB[PieceOf<Them>(Pawn)];
  const Bitboard ahead = RayAhead<Us>(s);
  if (!(ownPawns & ahead)) {
    t.Add(3, 6);
    if (ahead & info.Zone[Them]) t.Add(10, 0);
    if (!(enemyPawns & ahead)) {
      const Bitboard defended = info.DefendedMinors[Them] & ahead;
      if (!defended) {
        t.Add(20, 10);
      } else {
        // A defended minor plugs the file; better if a pawn can still evict it.
        const int x = NearestAhead<Us>(defended);
        if (ownPawns & AdjacentFiles[x] & ForwardRanks[Them][x])
          t.Add(15, 5);
        else
          t.Add(10, 0);
      }
    } else {
      // A half-open file against a pawn no enemy pawn can ever defend.
      const int x = NearestAhead<Us>(enemyPawns & ahead);
      if (!(enemyPawns & AdjacentFiles[x] & ForwardRanks[Us][x])) t.Add(5, 5);
    }
    return;
  }
  const int k = board.KingSq[Us];
  if (mobility < 6 && (RelativeRank<Us>(k) == 1 || RankOfSq(k) == RankOfSq(s))) {
    const int kf = FileOfSq(k) + 1, rf = FileOfSq(s) + 1;
    // The rook stands between the king and the nearer corner.
    const bool shut = ((kf >= 5) & (rf > kf)) | ((kf <= 4) & (rf < kf));
    i32 pen = (50 - 5 * mobility) & -i32(shut);
    // Castling would still free the rook.
    if (pen != 0 && (board.Castling & (Us == White ? 3 : 12))) pen /= 4;
    t.Add(-pen, -pen);
  }
}

template <int Us>
[[gnu::always_inline]] inline void EvaluateRooks(const TBoard& board, TEvalInfo& info) {
  constexpr int Them = Us ^ 1;
  const Bitboard enemyPawns = board.PieceBB[PieceOf<Them>(Pawn)];
  const Bitboard enemyMinors = board.PieceBB[PieceOf<Them>(Knight)] | board.PieceBB[PieceOf<Them>(Bishop)];
  const Bitboard enemyQueens = board.PieceBB[PieceOf<Them>(Queen)];
  const Bitboard ownHeavy = board.PieceBB[PieceOf<Us>(Rook)] | board.PieceBB[PieceOf<Us>(Queen)];
  const Bitboard unguarded = ~info.PawnAttackSet[Them];
  // Squares the enemy minors attack are no use to a rook.
  const Bitboard area = info.MobilityArea[Us] & ~(info.KnightUnion[Them] | info.BishopUnion[Them]);
  const int enemyKingRank = RelativeRank<Us>(board.KingSq[Them]);
  for (Bitboard set = board.PieceBB[PieceOf<Us>(Rook)]; set; set &= set - 1) {
    const int s = LowestBit(set);
    const Bitboard a = RookAttacks(board, s);
    const int q = RelativeRank<Us>(s);
    TTerm t;
    t.Add(RookPstMid[PstSquare<Us>(s)], 0);
    if (IsSafeOutpost<Us>(s, enemyPawns) && (info.PawnAttackSet[Us] & SquareBit(s))) {
      t.Add(1, 2);
      if (a & RankBB[RankOfSq(s)] & (info.Zone[Them] | info.LoosePieces[Them])) t.Add(3, 4);
    }
    info.RookUnion[Us] |= a;
    CollectKingAttack<Us>(info, a, RookAttackWeight);
    t.AddIf((a & info.Zone[Us]) != 0, 4, 0);
    PawnThreatened<Us>(info, s, t, 7, 10);
    if (a & enemyPawns & unguarded) t.Add(2, 3);
    if (a & enemyMinors & unguarded) t.Add(4, 5);
    if (a & enemyQueens) {
      ++info.ThreatCount[Us];
      t.Add(5, 5);
    }
    const i32 n = PopCount(a & area);
    t.Add(RookMobilityMid * n, RookMobilityEnd * n);
    RookFile<Us>(board, info, s, n, t);
    if (q == 8 && enemyKingRank == 8) t.Add(5, 10);
    if (q == 7 && (enemyKingRank >= 7 || (enemyPawns & RelativeRankBB<Us>(7)))) {
      t.Add(15, 40);
      // Doubled on the seventh against a king cut off on the back rank.
      if ((a & RelativeRankBB<Us>(7) & ownHeavy) && enemyKingRank == 8) t.Add(10, 20);
    }
    if (q == 6 && (enemyKingRank >= 6 || (enemyPawns & (RelativeRankBB<Us>(6) | RelativeRankBB<Us>(7)))))
      t.Add(5, 15);
    Commit<Us>(info, t);
  }
}

template <int Us>
[[gnu::always_inline]] inline void EvaluateQueens(const TBoard& board, TEvalInfo& info) {
  constexpr int Them = Us ^ 1;
  const Bitboard enemyPawns = board.PieceBB[PieceOf<Them>(Pawn)];
  const Bitboard ownRooks = board.PieceBB[PieceOf<Us>(Rook)];
  // Squares the enemy minors and rooks attack are no use to a queen.
  const Bitboard area =
      info.MobilityArea[Us] & ~(info.KnightUnion[Them] | info.BishopUnion[Them] | info.RookUnion[Them]);
  const int enemyKing = board.KingSq[Them];
  const Bitboard lastTwoRanks = RelativeRankBB<Us>(7) | RelativeRankBB<Us>(8);
  for (Bitboard set = board.PieceBB[PieceOf<Us>(Queen)]; set; set &= set - 1) {
    const int s = LowestBit(set);
    const Bitboard a = QueenAttacks(board, s);
    TTerm t;
    t.Add(QueenPstMid[PstSquare<Us>(s)], QueenPstEnd[PstSquare<Us>(s)]);
    info.QueenUnion[Us] |= a;
    CollectKingAttack<Us>(info, a, QueenAttackWeight);
    if (a & info.Zone[Us]) t.Add(5, 2);
    PawnThreatened<Us>(info, s, t, 8, 12);
    if (a & info.LoosePieces[Them]) t.Add(5, 5);
    if (RelativeRank<Us>(s) == 7 && ((enemyPawns | SquareBit(enemyKing)) & lastTwoRanks)) {
      t.Add(5, 25);
      if ((a & RelativeRankBB<Us>(7) & ownRooks) && RelativeRank<Us>(enemyKing) == 8) t.Add(10, 15);
    }
    const i32 n = PopCount(a & area);
    t.Add(2 * n, 2 * n);
    Commit<Us>(info, t);
  }
}

template <int Us>
Bitboard PawnAttacksOf(Bitboard pawns) {
  if (Us == White) return (pawns & ~FileA) << 7 | (pawns & ~FileH) << 9;
  return (pawns & ~FileA) >> 9 | (pawns & ~FileH) >> 7;
}

template <int Us>
void PrepareSide(const TBoard& board, TEvalInfo& info) {
  const Bitboard minors = board.PieceBB[PieceOf<Us>(Knight)] | board.PieceBB[PieceOf<Us>(Bishop)];
  const int k = board.KingSq[Us];
  info.PawnAttackSet[Us] = PawnAttacksOf<Us>(board.PieceBB[PieceOf<Us>(Pawn)]);
  info.Zone[Us] = KingZone(k);
  info.ZoneWide[Us] = Us == White ? KingZoneWideWhite(k) : KingZoneWideBlack(k);
  info.LoosePieces[Us] = board.Occupied[Us] & ~info.PawnAttackSet[Us];
  info.DefendedMinors[Us] = minors & info.PawnAttackSet[Us];
  info.KnightUnion[Us] = info.BishopUnion[Us] = info.RookUnion[Us] = info.QueenUnion[Us] = 0;
  info.AttackWeight[Us] = 0;
  info.ThreatCount[Us] = 0;
}

// Any minor piece its side does not defend at all.
template <int Us>
bool HasLooseMinor(const TBoard& board, const TEvalInfo& info) {
  const Bitboard minors = board.PieceBB[PieceOf<Us>(Knight)] | board.PieceBB[PieceOf<Us>(Bishop)];
  return (minors & ~info.Attacked[Us]) != 0;
}

}  // namespace

void PrepareEvalInfo(const TBoard& board, i32 blocked, i32 mid, i32 end, TEvalInfo& info) {
  info.mid = mid;
  info.end = end;
  PrepareSide<White>(board, info);
  PrepareSide<Black>(board, info);
  info.MobilityArea[White] = ~(board.Occupied[White] | info.PawnAttackSet[Black]);
  info.MobilityArea[Black] = ~(board.Occupied[Black] | info.PawnAttackSet[White]);
  // A pawn attack on the squares around the king is the first attacker.
  info.AttackerCount[White] = (info.PawnAttackSet[White] & info.Zone[Black]) ? 1 : 0;
  info.AttackerCount[Black] = (info.PawnAttackSet[Black] & info.Zone[White]) ? 1 : 0;
  info.LightBlocked[White] = WhiteLightBlocked(blocked);
  info.DarkBlocked[White] = WhiteDarkBlocked(blocked);
  info.LightBlocked[Black] = BlackLightBlocked(blocked);
  info.DarkBlocked[Black] = BlackDarkBlocked(blocked);
}

namespace {

// One kind's terms for both sides, each side recorded with its placement
// taken out into the placement row.
template <bool Trace, int Type, void (*White_)(const TBoard&, TEvalInfo&), void (*Black_)(const TBoard&, TEvalInfo&)>
void EvaluateKind(const TBoard& board, TEvalInfo& info, TEvalTrace* trace, TTraceTerm term) {
  White_(board, info);
  TraceStep<Trace>(trace, term, White, info.mid, info.end);
  Black_(board, info);
  TraceStep<Trace>(trace, term, Black, info.mid, info.end);
  if constexpr (Trace) {
    TracePlacementOf(*trace, board, term, Type, White);
    TracePlacementOf(*trace, board, term, Type, Black);
  }
}

// The threat bonus of Us and the loose-minor bonus Us earns from Them.
template <int Us>
void ThreatsOf(TEvalInfo& info) {
  if (info.ThreatCount[Us] > 1) {
    info.mid += SignOf<Us> * 15;
    info.end += SignOf<Us> * 25;
  }
}
template <int Us>
void LooseMinorsOf(const TBoard& board, TEvalInfo& info) {
  if (HasLooseMinor<Us ^ 1>(board, info)) {
    info.mid += SignOf<Us> * 10;
    info.end += SignOf<Us> * 5;
  }
}

}  // namespace

template <bool Trace>
void EvaluatePieces(const TBoard& board, TEvalInfo& info, TEvalTrace* trace) {
  EvaluateKind<Trace, Knight, EvaluateKnights<White>, EvaluateKnights<Black>>(board, info, trace, TraceKnights);
  EvaluateKind<Trace, Bishop, EvaluateBishops<White>, EvaluateBishops<Black>>(board, info, trace, TraceBishops);
  EvaluateKind<Trace, Rook, EvaluateRooks<White>, EvaluateRooks<Black>>(board, info, trace, TraceRooks);
  EvaluateKind<Trace, Queen, EvaluateQueens<White>, EvaluateQueens<Black>>(board, info, trace, TraceQueens);
  // Kings next to each other attack each other's zone.
  if (info.Zone[White] & info.Zone[Black]) {
    ++info.AttackerCount[White];
    ++info.AttackerCount[Black];
  }
  // The attack sets every later term reads, put together once.
  for (int side = White; side <= Black; side++)
    info.Attacked[side] = info.PawnAttackSet[side] | info.KnightUnion[side] | info.BishopUnion[side] |
                          info.RookUnion[side] | info.QueenUnion[side] | KingAttacks[board.KingSq[side]];
}

template <bool Trace>
void EvaluateThreats(const TBoard& board, TEvalInfo& info, TEvalTrace* trace) {
  ThreatsOf<White>(info);
  TraceStep<Trace>(trace, TraceThreats, White, info.mid, info.end);
  ThreatsOf<Black>(info);
  TraceStep<Trace>(trace, TraceThreats, Black, info.mid, info.end);
  LooseMinorsOf<White>(board, info);
  TraceStep<Trace>(trace, TraceLooseMinors, White, info.mid, info.end);
  LooseMinorsOf<Black>(board, info);
  TraceStep<Trace>(trace, TraceLooseMinors, Black, info.mid, info.end);
}

template void EvaluatePieces<false>(const TBoard&, TEvalInfo&, TEvalTrace*);
template void EvaluatePieces<true>(const TBoard&, TEvalInfo&, TEvalTrace*);
template void EvaluateThreats<false>(const TBoard&, TEvalInfo&, TEvalTrace*);
template void EvaluateThreats<true>(const TBoard&, TEvalInfo&, TEvalTrace*);
