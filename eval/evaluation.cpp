// The evaluation driver: runs the terms in their fixed order, blends the
// middle game and the endgame by the phase, scales drawish material and turns
// the total to the side to move.
#include "eval/evaluation.h"

#include <cstdint>
#include <new>

#include "eval/colour.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/passed.h"
#include "eval/pawn.h"
#include "eval/pieces.h"
#include "eval/safety.h"
#include "eval/trace.h"
#include "io/system.h"

namespace {

constexpr i32 TempoMid = 10;
constexpr i32 TempoEnd = 5;

// Pawns of Them the king of Us attacks and no pawn of Them defends.
template <int Us>
i32 LoosePawnsNearKing(const TBoard& board, const TEvalInfo& info) {
  constexpr int Them = Us ^ 1;
  return PopCount(KingAttacks[board.KingSq[Us]] & board.PieceBB[PieceOf<Them>(Pawn)] & ~info.PawnAttackSet[Them]);
}

template <int Us>
i32 KingAttackOf(const TBoard& board, const TEvalInfo& info, i32 enemyShelter) {
  const bool hasQueen = board.PieceBB[PieceOf<Us>(Queen)] != 0;
  const i32 pieces = PopCount(board.PieceBB[PieceOf<Us>(Knight)] | board.PieceBB[PieceOf<Us>(Bishop)] |
                              board.PieceBB[PieceOf<Us>(Rook)]);
  return KingAttackValue(info.AttackWeight[Us], info.AttackerCount[Us], hasQueen, pieces, enemyShelter);
}

// Everything past the material and the endgame rules, for a position the
// endgame rules did not finish.
template <bool Trace>
void EvaluateBoard(const TBoard& board, const TMatHash& mat, i32 m, i32& mid, i32& end, i32& danger,
                   TEvalTrace* trace) {
  const i32 p = EvaluatePawns(board);
  const TPawnHash& pawns = PawnTable[p];
  mid += pawns.scoremid;
  end += pawns.scoreend;
  TraceStep<Trace>(trace, TracePawns, White, mid, end);
  if constexpr (Trace) {
    TracePlacementOf(*trace, board, TracePawns, Pawn, White);
    TracePlacementOf(*trace, board, TracePawns, Pawn, Black);
  }

  const int wk = board.KingSq[White], bk = board.KingSq[Black];
  // The shelter of a king only counts when the enemy has the material to attack it.
  const i32 blackShelter = (mat.flag & MatBlackKingSafety) ? KingShelterBlack(board, bk, p) : 0;
  const i32 whiteShelter = (mat.flag & MatWhiteKingSafety) ? KingShelterWhite(board, wk, p) : 0;

  TEvalInfo info;
  PrepareEvalInfo(board, pawns.blocked, mid, end, info);
  EvaluatePieces<Trace>(board, info, trace);
  EvaluateThreats<Trace>(board, info, trace);

  const i32 attackWhite = KingAttackOf<White>(board, info, blackShelter);
  const i32 attackBlack = KingAttackOf<Black>(board, info, whiteShelter);
  info.mid += attackWhite;
  TraceStep<Trace>(trace, TraceKingSafety, White, info.mid, info.end);
  info.mid -= attackBlack;
  TraceStep<Trace>(trace, TraceKingSafety, Black, info.mid, info.end);
  danger = attackWhite > attackBlack ? attackWhite : attackBlack;
  if (danger < 0) danger = 0;
  if (danger > 255) danger = 255;
  if constexpr (Trace) {
    trace->Shelter[White] = whiteShelter;
    trace->Shelter[Black] = blackShelter;
    trace->Attack[White] = attackWhite;
    trace->Attack[Black] = attackBlack;
    for (int side = White; side <= Black; side++) {
      trace->AttackWeight[side] = info.AttackWeight[side];
      trace->AttackerCount[side] = info.AttackerCount[side];
    }
  }

  info.mid += KingPstMid[wk];
  info.end += KingPstEnd[wk];
  TraceStep<Trace>(trace, TracePlacement, White, info.mid, info.end);
  info.mid -= KingPstMid[63 - bk];
  info.end -= KingPstEnd[63 - bk];
  TraceStep<Trace>(trace, TracePlacement, Black, info.mid, info.end);
  info.end += 5 * LoosePawnsNearKing<White>(board, info);
  TraceStep<Trace>(trace, TraceLoosePawns, White, info.mid, info.end);
  info.end -= 5 * LoosePawnsNearKing<Black>(board, info);
  TraceStep<Trace>(trace, TraceLoosePawns, Black, info.mid, info.end);

  mid = info.mid;
  end = info.end;
  if (pawns.PasserBB)
    EvaluatePassedPawns<Trace>(board, mid, end, pawns.PasserBB, info.Attacked[White], info.Attacked[Black], m,
                               trace);
}

// One bishop each, on squares of different colours.
bool OppositeBishops(const TBoard& board) {
  const Bitboard w = board.PieceBB[Bishop], b = board.PieceBB[-Bishop];
  return ((w & LightSquares) && (b & DarkSquares)) || ((w & DarkSquares) && (b & LightSquares));
}

template <bool Trace>
i32 EvaluateWith(const TBoard& board, i32& danger, TEvalTrace* trace) {
  danger = 0;
  // The pawn entry is read right after the material entry: asked for now,
  // the two loads from memory overlap.
  __builtin_prefetch(&PawnTable[board.PawnKey & PawnSlotMask]);
  const i32 m = EvaluateMaterial(board);
  const TMatHash& mat = MatTable[m];
  i32 mid = mat.scoreMid, end = mat.scoreend;
  if constexpr (Trace) {
    *trace = TEvalTrace{};
    for (int t = TraceKnights; t <= TraceLoosePawns; t++) trace->Rows[t].PerSide = true;
    trace->Rows[TracePassed].PerSide = true;
    trace->Flag = mat.flag;
    i32 valueMid, valueEnd;
    PieceValues(CountMaterial(board), valueMid, valueEnd);
    TraceStep<Trace>(trace, TraceMaterial, White, valueMid, valueEnd);
    TraceStep<Trace>(trace, TraceImbalance, White, mid, end);
  }

  bool finished = false;
  if (mat.flag & (MatNoPawns | MatPawnEnding | MatBishopAndPawns)) {
    finished = EvaluateEndgame(board, m, mid, end);
    TraceStep<Trace>(trace, TraceEndgame, White, mid, end);
  }
  if (!finished) EvaluateBoard<Trace>(board, mat, m, mid, end, danger, trace);

  // The tempo counts even in a recognised draw; only a scale of 0 makes it exactly 0.
  if (board.SideToMove == White) {
    mid += TempoMid;
    end += TempoEnd;
  } else {
    mid -= TempoMid;
    end -= TempoEnd;
  }
  TraceStep<Trace>(trace, TraceTempo, White, mid, end);

  const i32 phase = mat.phase;
  i32 s = (mid * phase + end * (32 - phase)) / 32;
  if constexpr (Trace) {
    trace->Finished = finished;
    trace->Mid = mid;
    trace->End = end;
    trace->Phase = phase;
    trace->Blended = s;
    trace->Wmul = mat.Wmul;
    trace->Bmul = mat.Bmul;
    trace->Scale = 10;
  }
  if (s > 0 && mat.Wmul != 10) {
    s = s * mat.Wmul / 10;
    if constexpr (Trace) trace->Scale = mat.Wmul;
  } else if (s < 0 && mat.Bmul != 10) {
    s = s * mat.Bmul / 10;
    if constexpr (Trace) trace->Scale = mat.Bmul;
  }
  if constexpr (Trace) trace->Scaled = s;
  const bool halved = (mat.flag & MatBishopEnding) && OppositeBishops(board);
  if (halved) s /= 2;
  const i32 score = board.SideToMove == White ? s : -s;
  if constexpr (Trace) {
    trace->Halved = halved;
    trace->White = s;
    trace->Sign = board.SideToMove == White ? 1 : -1;
    trace->Danger = danger;
    trace->Score = score;
  }
  return score;
}

}  // namespace

void InitEvalTables() {
  InitPawnMasks();
  // The start-up thread's caches live as long as the program: a search
  // thread may still evaluate with them while the program exits.
  static TEvalCaches* const startup = new TEvalCaches;
  if (!startup->Allocate()) throw std::bad_alloc();
  startup->Bind();
}

TEvalCaches::~TEvalCaches() {
  // The entries have trivial destructors: the block goes back as it is.
  ReleaseLargePages(Pawns);
}

bool TEvalCaches::Allocate() {
  if (Pawns != nullptr) return true;
  // Only the slots the keys can pick: the pawn key's low 16 bits, the
  // material signature's low 16 bits.
  constexpr size_t pawnBytes = sizeof(TPawnHash) * (PawnSlotMask + 1);
  constexpr size_t matBytes = sizeof(TMatHash) * (MatSlotMask + 1);
  static_assert(pawnBytes % alignof(TMatHash) == 0);
  char* const base = static_cast<char*>(AllocateLargePages(pawnBytes + matBytes));
  if (base == nullptr) return false;
  Pawns = new (base) TPawnHash[PawnSlotMask + 1]();
  Materials = new (base + pawnBytes) TMatHash[MatSlotMask + 1]();
  return true;
}

void TEvalCaches::Bind() const {
  PawnTable = Pawns;
  MatTable = Materials;
}

TCacheView BoundCaches() { return {PawnTable, MatTable}; }

void BindCaches(const TCacheView& view) {
  PawnTable = view.Pawns;
  MatTable = view.Materials;
}

void PrefetchEvalCaches(const TBoard& board) {
#if defined(_WIN32) || UINTPTR_MAX <= 0xFFFFFFFFu
  // Only the 64-bit programs outside Windows gain by it: MinGW emulates
  // thread-local variables with a library call per access, and the 32-bit
  // programs, short of registers, came out slower with it.
  (void)board;
#else
  __builtin_prefetch(&PawnTable[board.PawnKey & PawnSlotMask]);
  __builtin_prefetch(&MatTable[board.MatKey & MatSlotMask]);
#endif
}

i32 Evaluate(const TBoard& board, i32& danger) { return EvaluateWith<false>(board, danger, nullptr); }

i32 EvaluateTraced(const TBoard& board, TEvalTrace& trace) {
  i32 danger = 0;
  return EvaluateWith<true>(board, danger, &trace);
}
