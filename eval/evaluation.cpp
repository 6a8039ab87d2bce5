// The evaluation driver: runs the terms in their fixed order, blends the
// middle game and the endgame by the phase, scales drawish material and turns
// the total to the side to move.
#include "eval/evaluation.h"

#include "eval/colour.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/passed.h"
#include "eval/pawn.h"
#include "eval/pieces.h"
#include "eval/safety.h"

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
void EvaluateBoard(const TBoard& board, const TMatHash& mat, i32 m, i32& mid, i32& end, i32& danger) {
  const i32 p = EvaluatePawns(board);
  const TPawnHash& pawns = PawnTable[p];
  mid += pawns.scoremid;
  end += pawns.scoreend;

  const int wk = board.KingSq[White], bk = board.KingSq[Black];
  // The shelter of a king only counts when the enemy has the material to attack it.
  const i32 blackShelter = (mat.flag & MatBlackKingSafety) ? KingShelterBlack(board, bk, p) : 0;
  const i32 whiteShelter = (mat.flag & MatWhiteKingSafety) ? KingShelterWhite(board, wk, p) : 0;

  TEvalInfo info;
  PrepareEvalInfo(board, pawns.blocked, mid, end, info);
  EvaluatePieces(board, info);
  EvaluateThreats(board, info);

  const i32 attackWhite = KingAttackOf<White>(board, info, blackShelter);
  const i32 attackBlack = KingAttackOf<Black>(board, info, whiteShelter);
  info.mid += attackWhite - attackBlack;
  danger = attackWhite > attackBlack ? attackWhite : attackBlack;
  if (danger < 0) danger = 0;
  if (danger > 255) danger = 255;

  info.mid += KingPstMid[wk] - KingPstMid[63 - bk];
  info.end += KingPstEnd[wk] - KingPstEnd[63 - bk];
  info.end += 5 * LoosePawnsNearKing<White>(board, info) - 5 * LoosePawnsNearKing<Black>(board, info);

  mid = info.mid;
  end = info.end;
  if (pawns.PasserBB)
    EvaluatePassedPawns(board, mid, end, pawns.PasserBB, AttackedBy(board, info, White), AttackedBy(board, info, Black),
                        m);
}

// One bishop each, on squares of different colours.
bool OppositeBishops(const TBoard& board) {
  const Bitboard w = board.PieceBB[Bishop], b = board.PieceBB[-Bishop];
  return ((w & LightSquares) && (b & DarkSquares)) || ((w & DarkSquares) && (b & LightSquares));
}

}  // namespace

void InitEvalTables() {
  InitPawnMasks();
  InitMaterialTable();
  AllocatePawnHash();
}

i32 Evaluate(const TBoard& board, i32& danger) {
  danger = 0;
  const i32 m = EvaluateMaterial(board);
  const TMatHash& mat = MatTable[m];
  i32 mid = mat.scoreMid, end = mat.scoreend;

  bool finished = false;
  if (mat.flag & (MatNoPawns | MatPawnEnding | MatBishopAndPawns)) finished = EvaluateEndgame(board, m, mid, end);
  if (!finished) EvaluateBoard(board, mat, m, mid, end, danger);

  // The tempo counts even in a recognised draw; only a scale of 0 makes it exactly 0.
  if (board.SideToMove == White) {
    mid += TempoMid;
    end += TempoEnd;
  } else {
    mid -= TempoMid;
    end -= TempoEnd;
  }

  const i32 phase = mat.phase;
  i32 s = (mid * phase + end * (32 - phase)) / 32;
  if (s > 0 && mat.Wmul != 10)
    s = s * mat.Wmul / 10;
  else if (s < 0 && mat.Bmul != 10)
    s = s * mat.Bmul / 10;
  if ((mat.flag & MatBishopEnding) && OppositeBishops(board)) s /= 2;
  return board.SideToMove == White ? s : -s;
}
