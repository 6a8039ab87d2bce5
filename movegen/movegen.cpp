// The four move generators and the check/pin record they share with the search.
#include "movegen/movegen.h"

#include "board/attacks.h"
#include "core/tables.h"
#include "movegen/side.h"

// Turns a position into a 1-based move list: the pseudo-legal moves, the captures and promotions,
// those plus quiet checks, or the answers to a check. The public generators branch once on the
// side to move and hand over to templates compiled per side, which work out target squares as
// bitboards and append the moves through a TAppender. The two generators that take a TCheckInfo
// rely on FillCheckInfo having run for the same position, since its blockers tell them which
// pieces are pinned or can uncover a check. Those two also change the board while they work and
// restore it before returning.
const i32 CastleRights[2] = {3, 12};
// Indexed by side, then wing (0 short, 1 long). The two bits of a side add up to its CastleRights
// mask: 1 + 2 = 3 and 4 + 8 = 12.
const i32 CastleRightBit[2][2] = {{1, 2}, {4, 8}};
// The squares between king and rook. 0x60 is squares 5 and 6; 0x0E is squares 1, 2 and 3, one more
// than the king crosses, because the rook must pass square 1 too.
const Bitboard CastleEmpty[2][2] = {{0x60ULL, 0x0EULL}, {0x6000000000000000ULL, 0x0E00000000000000ULL}};
// The square the king steps over. The square it lands on is in no table test here, so a standard
// castling is still only pseudo-legal.
const i32 CastlePassSquare[2][2] = {{5, 3}, {61, 59}};
const Move CastleMove[2][2] = {{MakeMoveWord(4, 6), MakeMoveWord(4, 2)}, {MakeMoveWord(60, 62), MakeMoveWord(60, 58)}};

namespace {

// Appends to a list without ever passing its capacity. No position reached
// in play comes near it; a contrived one loses its last moves rather than
// overrunning the list.
struct TAppender {
  TMoveList& List;
  // Kept apart from List.Count, which holds its old value until Finish runs; each way out of a
  // generator therefore has to call Finish.
  int Count = 0;
  void Add(Move m) {
    // The increment comes first, so Moves[0] stays unused and the last move accepted goes to
    // Moves[MaxMoves], the final entry of the array.
    if (Count < MaxMoves) List.Moves[++Count] = m;
  }
  // Targets must already exclude the mover's own pieces. A bitboard holds at most 64 squares, so
  // starting from a Count of 192 or less the list ends at 256 at the latest and the unchecked
  // branch cannot overrun it.
  void AddTargets(int from, Bitboard targets, Bitboard enemies) {
    // With room for a whole board of targets left, which is the rule, the
    // moves go in without a test of the capacity each.
    const bool roomForAll = Count <= MaxMoves - 64;
    for (; targets; targets &= targets - 1) {
      const int to = LowestBit(targets);
      // The enemy bit of the target square, 0 or 1, multiplies CaptureFlag, which sets the flag
      // without a branch.
      const Move m = MakeMoveWord(from, to, u32((enemies >> to) & 1) * CaptureFlag);
      if (roomForAll)
        List.Moves[++Count] = m;
      else
        Add(m);
    }
  }
  // Queen, knight, rook, bishop: the usual order of the four promotions.
  void AddPromotions(int from, int to, u32 flags) {
    Add(MakeMoveWord(from, to, flags | 0x5000));
    Add(MakeMoveWord(from, to, flags | 0x2000));
    Add(MakeMoveWord(from, to, flags | 0x4000));
    Add(MakeMoveWord(from, to, flags | 0x3000));
  }
  void Finish() { List.Count = Count; }
};

template <int Us, int Piece>
Bitboard PieceAttacks(const TBoard& board, int s) {
  // The piece kind is settled at compile time, and a kind not named here falls through to the
  // king's table. The result may include squares of the mover's own pieces, so callers mask it.
  if constexpr (Piece == Knight) return KnightAttacks[s];
  if constexpr (Piece == Bishop) return BishopAttacks(board, s);
  if constexpr (Piece == Rook) return RookAttacks(board, s);
  if constexpr (Piece == Queen) return QueenAttacks(board, s);
  return KingAttacks[s];
}

// Moves of every piece of one kind to attacked squares within `allowed`.
template <int Us, int Piece>
void AddPieceMoves(const TBoard& board, TAppender& out, Bitboard allowed) {
  const Bitboard enemies = board.Occupied[Us ^ 1];
  for (Bitboard pieces = board.PieceBB[TSide<Us>::Sign * Piece]; pieces; pieces &= pieces - 1) {
    const int s = LowestBit(pieces);
    out.AddTargets(s, PieceAttacks<Us, Piece>(board, s) & allowed, enemies);
  }
}

// Pawn moves onto `targets`, each coming from `offset` squares behind.
template <int Us>
void AddPawnMoves(TAppender& out, Bitboard targets, int offset, u32 flags) {
  // The origin is recovered by subtraction: with an offset of 8, target 36 comes from 28. One call
  // can therefore handle only targets reached by the same step.
  for (; targets; targets &= targets - 1) {
    const int to = LowestBit(targets);
    if (TSide<Us>::PromotionRank & SetMask[to])
      out.AddPromotions(to - offset, to, flags);
    else
      out.Add(MakeMoveWord(to - offset, to, flags));
  }
}

template <int Us>
void AddPawnCaptures(const TBoard& board, TAppender& out) {
  using S = TSide<Us>;
  const Bitboard pawns = board.PieceBB[S::Sign * Pawn];
  const Bitboard enemies = board.Occupied[S::Them];
  // The two capture directions are kept apart because two pawns may take on the same square; a
  // merged target set would lose one of those moves.
  AddPawnMoves<Us>(out, S::CaptureTowardsA(pawns) & enemies, S::TowardsA, CaptureFlag);
  AddPawnMoves<Us>(out, S::CaptureTowardsH(pawns) & enemies, S::TowardsH, CaptureFlag);
}

template <int Us>
void AddEnPassant(const TBoard& board, TAppender& out) {
  const int ep = board.EpSquare;
  if (ep < 0) return;
  // Looks backwards from the target: the squares an enemy pawn on ep would attack are those from
  // which an own pawn can take there. The target square is empty, so the capture flag is set by
  // hand. Whether the capture exposes the king is not tested.
  for (Bitboard pawns = board.PieceBB[TSide<Us>::Sign * Pawn] & PawnAttacks[Us ^ 1][ep]; pawns; pawns &= pawns - 1)
    out.Add(MakeMoveWord(LowestBit(pawns), ep, CaptureFlag));
}

template <int Us>
bool CastlingAllowed(const TBoard& board, int wing) {
  // Leaves out two conditions: that the king is not in check, which the callers test first, and
  // that its landing square is not attacked.
  return (board.Castling & CastleRightBit[Us][wing]) && !(board.Occupied[2] & CastleEmpty[Us][wing]) &&
         !IsAttacked(Us ^ 1, CastlePassSquare[Us][wing], board);
}

// The castling word when castling on the wing is allowed, else 0: by the
// standard tables outside Chess960 set-ups (the search completes the test
// with the king's destination after the move), by the board's own tables,
// complete in themselves, otherwise.
template <int Us>
Move AllowedCastling(const TBoard& board, int wing) {
  if (!board.Chess960) return CastlingAllowed<Us>(board, wing) ? CastleMove[Us][wing] : 0;
  return CastlingLegal(board, Us, wing) ? board.CastleMoves[Us][wing] : 0;
}

template <int Us>
void AddCastlings(const TBoard& board, TAppender& out) {
  // The check test belongs here because CastlingAllowed does not make it.
  if (!(board.Castling & CastleRights[Us]) || board.InCheck) return;
  for (int wing = 0; wing < 2; wing++)
    if (const Move m = AllowedCastling<Us>(board, wing)) out.Add(m);
}

template <int Us>
void GenerateAllFor(const TBoard& board, TMoveList& list) {
  using S = TSide<Us>;
  TAppender out{list};
  // Pins and attacked king squares are ignored throughout this generator, so a caller has to make
  // a move and look at the king to know that it is legal.
  const Bitboard notOwn = ~board.Occupied[Us];
  AddPieceMoves<Us, Knight>(board, out, notOwn);
  AddPieceMoves<Us, Bishop>(board, out, notOwn);
  AddPieceMoves<Us, Rook>(board, out, notOwn);
  AddPieceMoves<Us, Queen>(board, out, notOwn);
  out.AddTargets(board.KingSq[Us], KingAttacks[board.KingSq[Us]] & notOwn, board.Occupied[S::Them]);

  const Bitboard empty = ~board.Occupied[2];
  const Bitboard single = S::Forward(board.PieceBB[S::Sign * Pawn]) & empty;
  AddPawnMoves<Us>(out, single, S::Up, 0);
  // Double steps grow out of the single steps that reached the third rank, so both squares must be
  // empty: a pawn on 12 reaches 28 only if 20 survived the first mask.
  AddPawnMoves<Us>(out, S::Forward(single & S::ThirdRank) & empty, 2 * S::Up, 0);
  AddPawnCaptures<Us>(board, out);
  AddEnPassant<Us>(board, out);
  AddCastlings<Us>(board, out);
  out.Finish();
}

template <int Us>
void GenerateCapturesFor(const TBoard& board, TMoveList& list) {
  using S = TSide<Us>;
  TAppender out{list};
  const Bitboard enemies = board.Occupied[S::Them];
  AddPieceMoves<Us, Knight>(board, out, enemies);
  AddPieceMoves<Us, Bishop>(board, out, enemies);
  AddPieceMoves<Us, Rook>(board, out, enemies);
  AddPieceMoves<Us, Queen>(board, out, enemies);
  out.AddTargets(board.KingSq[Us], KingAttacks[board.KingSq[Us]] & enemies, enemies);
  // Promotions by a plain push are listed with the captures; those that also capture come from
  // AddPawnCaptures.
  const Bitboard pushers = board.PieceBB[S::Sign * Pawn] & S::SeventhRank;
  AddPawnMoves<Us>(out, S::Forward(pushers) & ~board.Occupied[2], S::Up, 0);
  AddPawnCaptures<Us>(board, out);
  AddEnPassant<Us>(board, out);
  out.Finish();
}

// A move from `from` to `to` that keeps a discovering piece on its line to
// the enemy king uncovers nothing.
inline bool StaysOnLine(int from, int to, int king) {
  // Covers both directions along the line. With the king on 60, a move from 28 to 36 lands between
  // the piece and the king, and a move from 28 to 20 leaves the old square between the new one and
  // the king.
  return (Between[from][king] & SetMask[to]) || (Between[to][king] & SetMask[from]);
}

// Pieces that uncover a check may go anywhere; others only capture or give
// a direct check.
template <int Us, int Piece>
void AddCheckingPieceMoves(const TBoard& board, TAppender& out, const TCheckInfo& ci) {
  using S = TSide<Us>;
  const Bitboard enemies = board.Occupied[S::Them];
  const Bitboard direct = enemies | ci.CheckSquares[S::Sign * Piece];
  // BlockersOf never counts a queen of the slider's own side as a blocker, since such a queen
  // would already be giving check along the line.
  const Bitboard uncovering = Piece == Queen ? 0 : ci.Blockers[S::Them];
  for (Bitboard pieces = board.PieceBB[S::Sign * Piece]; pieces; pieces &= pieces - 1) {
    const int s = LowestBit(pieces);
    Bitboard targets = PieceAttacks<Us, Piece>(board, s) & ~board.Occupied[Us];
    // An uncovering piece needs no StaysOnLine test. A knight always leaves the line, and a rook
    // or bishop that could slide along it would itself be attacking the king already.
    if (!(uncovering & SetMask[s])) targets &= direct;
    out.AddTargets(s, targets, enemies);
  }
}

template <int Us>
void AddCheckingPushes(TAppender& out, Bitboard targets, int offset, Bitboard uncovering, int enemyKing) {
  for (; targets; targets &= targets - 1) {
    const int to = LowestBit(targets);
    const int from = to - offset;
    // Drops a push that keeps the line closed: a pawn on 28 between a rook on 4 and the king on 60
    // still blocks after stepping to 36.
    if ((uncovering & SetMask[from]) && StaysOnLine(from, to, enemyKing)) continue;
    if (TSide<Us>::PromotionRank & SetMask[to])
      out.AddPromotions(from, to, 0);
    else
      out.Add(MakeMoveWord(from, to));
  }
}

template <int Us>
void GenerateCapturesChecksFor(TBoard& board, TMoveList& list, const TCheckInfo& ci) {
  using S = TSide<Us>;
  TAppender out{list};
  const int enemyKing = board.KingSq[S::Them];
  const Bitboard uncovering = ci.Blockers[S::Them];
  const Bitboard enemies = board.Occupied[S::Them];
  AddCheckingPieceMoves<Us, Knight>(board, out, ci);
  AddCheckingPieceMoves<Us, Bishop>(board, out, ci);
  AddCheckingPieceMoves<Us, Rook>(board, out, ci);
  AddCheckingPieceMoves<Us, Queen>(board, out, ci);
  AddPawnCaptures<Us>(board, out);
  AddEnPassant<Us>(board, out);

  const int king = board.KingSq[Us];
  Bitboard kingTargets = KingAttacks[king] & ~board.Occupied[Us];
  // A king gives no direct check, so its quiet steps matter only when it stands between an own
  // slider and the enemy king. Otherwise only its captures remain.
  if (!(uncovering & SetMask[king])) kingTargets &= enemies;
  for (; kingTargets; kingTargets &= kingTargets - 1) {
    const int to = LowestBit(kingTargets);
    const bool capture = (enemies & SetMask[to]) != 0;
    // Captures are kept whether or not they uncover anything; a quiet step must leave the line.
    // Attacks on the target square are not looked at.
    if (!capture && StaysOnLine(king, to, enemyKing)) continue;
    out.Add(MakeMoveWord(king, to, capture ? CaptureFlag : 0));
  }

  const Bitboard pawns = board.PieceBB[S::Sign * Pawn];
  const Bitboard empty = ~board.Occupied[2];
  const Bitboard pawnChecks = ci.CheckSquares[S::Sign * Pawn];
  const Bitboard single = S::Forward(pawns) & empty;
  // Three reasons admit a single push: it attacks the king, it promotes, or its pawn was shielding
  // the king. The mask with single keeps blocked pawns out of all three.
  AddCheckingPushes<Us>(out, single & (pawnChecks | S::Forward(pawns & (S::SeventhRank | uncovering))), S::Up,
                        uncovering, enemyKing);
  // Built from the start rank rather than from single, with each of the two steps masked by the
  // empty squares.
  const Bitboard twice = S::Forward(S::Forward(pawns & S::StartRank) & empty) & empty;
  AddCheckingPushes<Us>(out, twice & (pawnChecks | S::Forward(S::Forward(pawns & uncovering))), 2 * S::Up,
                        uncovering, enemyKing);

  if ((board.Castling & CastleRights[Us]) && !board.InCheck) {
    for (int wing = 0; wing < 2; wing++) {
      const Move m = AllowedCastling<Us>(board, wing);
      if (m == 0) continue;
      TUndo undo;
      SaveState(board, undo);
      // Castling moves two pieces, so neither the check squares nor the blockers answer for it; it
      // is played, the enemy king looked at, and the board restored before the move is added.
      MakeMove(Us, m, board, undo);
      const bool check = IsAttacked(Us, enemyKing, board);
      UnmakeMove(Us, board, undo);
      if (check) out.Add(m);
    }
  }
  out.Finish();
}

template <int Us, int Piece>
void AddPieceEvasions(const TBoard& board, TAppender& out, Bitboard free, Bitboard block) {
  // The block set holds the checker's square and, for a slider, the empty squares up to it, so
  // these moves either capture the checker or interpose.
  const Bitboard enemies = board.Occupied[Us ^ 1];
  for (Bitboard pieces = board.PieceBB[TSide<Us>::Sign * Piece] & free; pieces; pieces &= pieces - 1) {
    const int s = LowestBit(pieces);
    out.AddTargets(s, PieceAttacks<Us, Piece>(board, s) & block, enemies);
  }
}

// Whether an en-passant capture that removes the checking pawn leaves the
// king open to a slider: both pawns leave their squares at once, which the
// pin record cannot see.
template <int Us>
bool EnPassantExposesKing(TBoard& board, int from, int to, int captured) {
  using S = TSide<Us>;
  // Sets up the occupancy after the capture: both pawns gone, and one standing on the empty target
  // square. Toggling the same three squares again restores the board, so no return may come in
  // between.
  ToggleOccupied(board, from);
  ToggleOccupied(board, captured);
  ToggleOccupied(board, to);
  const int king = board.KingSq[Us];
  const int e = -S::Sign;
  const Bitboard queens = board.PieceBB[e * Queen];
  // Looks outwards from the king: if a bishop or rook standing there would reach an enemy slider
  // of that kind, the slider reaches the king.
  const bool exposed = (BishopAttacks(board, king) & (board.PieceBB[e * Bishop] | queens)) ||
                       (RookAttacks(board, king) & (board.PieceBB[e * Rook] | queens));
  ToggleOccupied(board, to);
  ToggleOccupied(board, captured);
  ToggleOccupied(board, from);
  return exposed;
}

template <int Us>
void GenerateEvasionsFor(TBoard& board, TMoveList& list, const TCheckInfo& ci) {
  using S = TSide<Us>;
  TAppender out{list};
  const int king = board.KingSq[Us];
  const Bitboard enemies = board.Occupied[S::Them];

  // The king steps with its own square emptied, so that a slider's attack
  // through it covers the square behind.
  ToggleOccupied(board, king);
  for (Bitboard targets = KingAttacks[king] & ~board.Occupied[Us]; targets; targets &= targets - 1) {
    const int to = LowestBit(targets);
    if (!IsAttacked(S::Them, to, board)) out.Add(MakeMoveWord(king, to, (enemies & SetMask[to]) ? CaptureFlag : 0));
  }
  // The king must be back before the calls below, because Checkers and the slider lookups depend
  // on the full occupancy.
  ToggleOccupied(board, king);

  const Bitboard checkers = Checkers(Us, board);
  // Clearing the lowest bit leaves something only when there are two or more checkers, and no
  // single capture or interposition stops both, so the king moves are the whole answer. With no
  // checker the list also ends here.
  if (checkers == 0 || (checkers & (checkers - 1)) != 0) {
    out.Finish();
    return;
  }
  const int checker = LowestBit(checkers);
  // Squares holds signed pieces; multiplying by the enemy's sign makes the checker positive, so it
  // compares with Pawn and Knight for both sides.
  const int checkerType = board.Squares[checker] * -S::Sign;
  Bitboard block = SetMask[checker];
  // A pawn or knight check cannot be blocked, so only the checker's own square counts.
  if (checkerType != Pawn && checkerType != Knight) block |= Between[king][checker];

  // Such a piece could move only along its own pin, and that line does not meet the line of the
  // check except at the king.
  const Bitboard free = ~ci.Blockers[Us];  // pinned pieces can neither capture nor interpose
  AddPieceEvasions<Us, Knight>(board, out, free, block);
  AddPieceEvasions<Us, Bishop>(board, out, free, block);
  AddPieceEvasions<Us, Rook>(board, out, free, block);
  AddPieceEvasions<Us, Queen>(board, out, free, block);

  const Bitboard pawns = board.PieceBB[S::Sign * Pawn] & free;
  for (Bitboard takers = pawns & PawnAttacks[S::Them][checker]; takers; takers &= takers - 1) {
    const int from = LowestBit(takers);
    if (S::PromotionRank & SetMask[checker])
      out.AddPromotions(from, checker, CaptureFlag);
    else
      out.Add(MakeMoveWord(from, checker, CaptureFlag));
  }

  const int ep = board.EpSquare;
  // En passant helps only when the pawn that just advanced is the checker. For the side moving up
  // by 8 and an ep square of 43, that pawn stands on 35 and checks a king on 26 or 28.
  if (ep >= 0 && (PawnAttacks[S::Them][ep - S::Up] & SetMask[king])) {
    for (Bitboard takers = pawns & PawnAttacks[S::Them][ep]; takers; takers &= takers - 1) {
      const int from = LowestBit(takers);
      if (!EnPassantExposesKing<Us>(board, from, ep, ep - S::Up)) out.Add(MakeMoveWord(from, ep, CaptureFlag));
    }
  }

  // Interpositions; here the under-promotions come bishop before rook.
  const Bitboard empty = ~board.Occupied[2];
  // Pushes cannot capture, so the checker's square drops out here.
  const Bitboard interpose = block & empty;
  for (Bitboard targets = S::Forward(pawns) & interpose; targets; targets &= targets - 1) {
    const int to = LowestBit(targets);
    const int from = to - S::Up;
    if (S::PromotionRank & SetMask[to]) {
      out.Add(MakeMoveWord(from, to, 0x5000));
      out.Add(MakeMoveWord(from, to, 0x2000));
      out.Add(MakeMoveWord(from, to, 0x3000));
      out.Add(MakeMoveWord(from, to, 0x4000));
    } else {
      out.Add(MakeMoveWord(from, to));
    }
  }
  // Only the landing square has to block the check; the square passed over just has to be empty.
  // Deriving this from the interposing single steps would miss such moves.
  const Bitboard doubles = S::Forward(S::Forward(pawns & S::StartRank) & empty) & interpose;
  AddPawnMoves<Us>(out, doubles, 2 * S::Up, 0);
  out.Finish();
}

}  // namespace

Bitboard BlockersOf(const TBoard& board, int k) {
  const int ks = board.KingSq[k];
  // The sign of the other side's pieces, whose sliders are the snipers.
  const int e = k == White ? -1 : 1;
  const Bitboard occ = board.Occupied[2];
  const Bitboard straight = board.PieceBB[e * Rook] | board.PieceBB[e * Queen];
  const Bitboard diagonal = board.PieceBB[e * Bishop] | board.PieceBB[e * Queen];
  Bitboard blockers = 0;
  auto scan = [&](Bitboard snipers, Bitboard group) {
    for (; snipers; snipers &= snipers - 1) {
      const Bitboard between = Between[ks][LowestBit(snipers)] & occ;
      // Exactly one piece may stand in between. None means the slider already gives check, two
      // shield each other, and a lone piece of the sniper's own group attacks the king itself.
      // With the king on 4 and a rook on 60, a knight on 20 is a blocker, but with another piece
      // on 36 neither is.
      if (!(between & group) && between && !(between & (between - 1))) blockers |= between;
    }
  };
  // Queens belong to both groups and so are scanned along both kinds of line.
  scan(straight & RookLines[ks], straight);
  scan(diagonal & BishopRays[ks], diagonal);
  return blockers;
}

bool CastlingLegal(const TBoard& board, int side, int wing) {
  if (board.InCheck || !(board.Castling & CastleRightBit[side][wing]) ||
      (board.Occupied[2] & board.CastlePath[side][wing]))
    return false;
  // Taken off the board, the castling rook can only uncover a line along
  // the first rank: that one is looked up without it.
  const int e = side == White ? -1 : 1;
  const Bitboard straight = board.PieceBB[e * Rook] | board.PieceBB[e * Queen];
  const Bitboard occupied = board.Occupied[2] & ClearMask[board.CastleRookSq[side][wing]];
  for (Bitboard path = board.CastleKingPath[side][wing]; path; path &= path - 1) {
    const int sq = LowestBit(path);
    if (IsAttacked(side ^ 1, sq, board)) return false;
    // Catches a slider hidden behind the castling rook: with that rook on 1 and an enemy rook on
    // 0, a king landing on 2 looks covered to IsAttacked but is exposed once the rook has left.
    // The shift and mask cut the occupancy of the rank out as the table index.
    if (RankAttackTable[sq][(occupied >> RankShift[sq]) & RankIndexMask[sq]] & straight) return false;
  }
  return true;
}

void FillCheckInfo(const TBoard& board, TCheckInfo& ci) {
  const int us = board.SideToMove;
  const int sign = us == White ? 1 : -1;
  const int o = board.KingSq[us ^ 1];
  // Attacks are symmetric: the squares a bishop or rook on the enemy king's square would reach are
  // those from which such a piece checks it.
  const Bitboard bishop = BishopAttacks(board, o), rook = RookAttacks(board, o);
  // Every entry is written once: the other side's pieces and the kings give
  // no check. Zeroed by a loop first, the entries became a block store,
  // which the processor starts slowly.
  for (int p = Pawn; p <= King; p++) ci.CheckSquares[-sign * p] = 0;
  ci.CheckSquares[Empty] = 0;
  ci.CheckSquares[sign * King] = 0;
  // Pawns are the exception to that symmetry, so the lookup uses the enemy's pawn direction from
  // the king's square.
  ci.CheckSquares[sign * Pawn] = PawnAttacks[us ^ 1][o];
  ci.CheckSquares[sign * Knight] = KnightAttacks[o];
  ci.CheckSquares[sign * Bishop] = bishop;
  ci.CheckSquares[sign * Rook] = rook;
  ci.CheckSquares[sign * Queen] = bishop | rook;
  ci.Blockers[White] = BlockersOf(board, White);
  ci.Blockers[Black] = BlockersOf(board, Black);
}

// The side becomes a template argument here, so the signs, ranks and shifts are constants inside
// the generator.
void GenerateAll(const TBoard& board, TMoveList& list) {
  if (board.SideToMove == White)
    GenerateAllFor<White>(board, list);
  else
    GenerateAllFor<Black>(board, list);
}

void GenerateCaptures(const TBoard& board, TMoveList& list) {
  if (board.SideToMove == White)
    GenerateCapturesFor<White>(board, list);
  else
    GenerateCapturesFor<Black>(board, list);
}

void GenerateCapturesChecks(TBoard& board, TMoveList& list, const TCheckInfo& ci) {
  if (board.SideToMove == White)
    GenerateCapturesChecksFor<White>(board, list, ci);
  else
    GenerateCapturesChecksFor<Black>(board, list, ci);
}

void GenerateEvasions(TBoard& board, TMoveList& list, const TCheckInfo& ci) {
  if (board.SideToMove == White)
    GenerateEvasionsFor<White>(board, list, ci);
  else
    GenerateEvasionsFor<Black>(board, list, ci);
}

void GenerateMoves(TBoard& board, TMoveList& list) {
  if (board.InCheck) {
    // Only the evasions read this record, so outside check the cost of filling it is saved.
    TCheckInfo ci;
    FillCheckInfo(board, ci);
    GenerateEvasions(board, list, ci);
  } else {
    GenerateAll(board, list);
  }
}
