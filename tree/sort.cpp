// Move ordering: scoring, sorting, the static exchange and the pickers.
#include "tree/sort.h"

#include <cstdint>

#include "board/attacks.h"
#include "core/tables.h"

const SignedArray<i32, -6, 6> SortValue = {{100, 10, 5, 3, 3, 1, 0, 1, 3, 3, 5, 10, 100}};

namespace {

constexpr i32 HashMoveScore = 800000;
constexpr i32 CaptureScore = 700000;
constexpr i32 FirstKillerScore = 500000;
constexpr i32 SecondKillerScore = 499999;
constexpr i32 QuietQuiescenceScore = -20000;

// Every square is used at most once, so 64 attackers bound the exchange.
constexpr int MaxExchange = 66;

bool IsCastlingKing(int mover, int from, int to) {
  return (mover == King || mover == -King) && (to - from == 2 || to - from == -2);
}

bool CanUncover(int piece) {
  const int type = piece < 0 ? -piece : piece;
  return type == Pawn || type == Bishop || type == Rook || type == Queen;
}

// The ray from s away from the target t, when s lies on a line through t:
// the four towards higher squares first (north, east, north-east,
// north-west), then the four towards lower ones; the straight ones are
// north, east, south and west.
constexpr int NoRay = 8;
constexpr int FirstFallingRay = 4;
constexpr bool IsStraightRay(int ray) { return ray == 0 || ray == 1 || ray == 4 || ray == 5; }
struct TRayIndex {
  u8 at[64][64];
};
constexpr TRayIndex MakeRayIndex() {
  TRayIndex r{};
  for (int t = 0; t < 64; t++)
    for (int s = 0; s < 64; s++) {
      const int df = (s & 7) - (t & 7), dr = (s >> 3) - (t >> 3);
      const int fs = (df > 0) - (df < 0), rs = (dr > 0) - (dr < 0);
      int ray = NoRay;
      if (s != t && (df == 0 || dr == 0 || df == dr || df == -dr)) {
        if (fs == 0) ray = rs > 0 ? 0 : 4;
        else if (rs == 0) ray = fs > 0 ? 1 : 5;
        else if (fs > 0) ray = rs > 0 ? 2 : 7;
        else ray = rs > 0 ? 3 : 6;
      }
      r.at[t][s] = u8(ray);
    }
  return r;
}
constexpr TRayIndex RayIndexTable = MakeRayIndex();
const auto& RayIndex = RayIndexTable.at;
const Bitboard* const RaysOf[8] = {RayNorth, RayEast, RayNorthEast, RayNorthWest,
                                   RaySouth, RayWest, RaySouthWest, RaySouthEast};

// The exchange of one target square, played out on the unchanged board:
// attackers are removed from a set rather than from the board, and the
// slider a departing piece uncovers is found along the ray behind it.
struct TExchange {
  const TBoard& Board;
  int Target;
  Bitboard RookMovers;
  Bitboard BishopMovers;
  Bitboard Attackers;

  // Adds the slider the piece leaving s uncovers. The reference way reads
  // the line's attacks from s; ByRay takes the first piece on the ray beyond
  // s straight from the occupancy, which is the same piece: the lowest
  // square of the ray's pieces for a ray towards higher squares, the highest
  // for one towards lower ones.
  template <bool ByRay>
  void Uncover(int s) {
    if constexpr (ByRay) {
      const int ray = RayIndex[Target][s];
      if (ray == NoRay) return;
      const Bitboard blockers = RaysOf[ray][s] & Board.Occupied[2];
      if (blockers == 0) return;
      const int first = ray < FirstFallingRay ? LowestBit(blockers) : HighestBit(blockers);
      Attackers |= SetMask[first] & (IsStraightRay(ray) ? RookMovers : BishopMovers);
      return;
    }
    Bitboard beyond = 0;
    switch (Direction[Target][s]) {
      case 1:
        beyond = FileAttacks(Board, s) & RayNorth[s] & RookMovers;
        break;
      case -1:
        beyond = FileAttacks(Board, s) & RaySouth[s] & RookMovers;
        break;
      case 10:
        beyond = RankAttacks(Board, s) & RayEast[s] & RookMovers;
        break;
      case -10:
        beyond = RankAttacks(Board, s) & RayWest[s] & RookMovers;
        break;
      case 11:
        beyond = DiagA1H8Attacks(Board, s) & RayNorthEast[s] & BishopMovers;
        break;
      case -11:
        beyond = DiagA1H8Attacks(Board, s) & RaySouthWest[s] & BishopMovers;
        break;
      case -9:
        beyond = DiagA8H1Attacks(Board, s) & RayNorthWest[s] & BishopMovers;
        break;
      case 9:
        beyond = DiagA8H1Attacks(Board, s) & RaySouthEast[s] & BishopMovers;
        break;
      default:
        break;
    }
    Attackers |= beyond;
  }

  // Square of the cheapest attacker of the side, the lowest of equals; -1 if none.
  int CheapestAttacker(int side) const {
    const int sign = side == White ? 1 : -1;
    for (int type = Pawn; type <= Queen; type++) {
      const Bitboard set = Board.PieceBB[sign * type] & Attackers;
      if (set != 0) return LowestBit(set);
    }
    if ((Attackers & SetMask[Board.KingSq[side]]) != 0) return Board.KingSq[side];
    return -1;
  }
};

}  // namespace

i32 MvvLva(const TBoard& board, Move m) {
  const int victim = board.Squares[MoveTo(m)];
  if (victim == Empty) {
    if (IsCapture(m)) return 127;  // en passant
    const int promo = MovePromo(m);
    return promo <= King ? SortValue[promo] : 0;
  }
  return SortValue[victim] * 128 - SortValue[board.Squares[MoveFrom(m)]];
}

namespace {

// The exchanges whose value is known without playing them out: castling, a
// capture of a piece worth more than the capturer, a capture by a dearer
// piece of a target an enemy pawn defends (counted as lost at once), and en
// passant.
bool KnownExchange(const TBoard& board, Move m, i32& value) {
  const int from = MoveFrom(m), to = MoveTo(m);
  const int mover = board.Squares[from], victim = board.Squares[to];
  const int us = board.SideToMove;
  const i32 va = SortValue[mover], vv = SortValue[victim];
  value = 0;
  // The king onto its own rook is castling: nothing is won or lost.
  if (victim * mover > 0) return true;
  value = vv - va;
  if (va < vv) return true;
  const int theirPawn = us == White ? -Pawn : Pawn;
  if (va > vv + 1 && (PawnAttacks[us][to] & board.PieceBB[theirPawn]) != 0) return true;
  value = 1;
  if ((mover == Pawn || mover == -Pawn) && victim == Empty && IsCapture(m)) return true;
  value = 0;
  return IsCastlingKing(mover, from, to);
}

// The exchange on the move's target square once the move is made: its
// attackers, with the slider behind the mover already joined.
template <bool ByRay>
TExchange ExchangeAfter(const TBoard& board, Move m) {
  const int from = MoveFrom(m), to = MoveTo(m);
  const Bitboard queens = board.PieceBB[Queen] | board.PieceBB[-Queen];
  TExchange x{board, to, board.PieceBB[Rook] | board.PieceBB[-Rook] | queens,
              board.PieceBB[Bishop] | board.PieceBB[-Bishop] | queens, AttackersTo(board, to) & ClearMask[from]};
  if (CanUncover(board.Squares[from])) x.Uncover<ByRay>(from);
  return x;
}

}  // namespace

i32 StaticExchange(const TBoard& board, Move m) {
  i32 known;
  if (KnownExchange(board, m, known)) return known;
  TExchange x = ExchangeAfter<false>(board, m);
  i32 gain[MaxExchange];
  gain[1] = SortValue[board.Squares[MoveTo(m)]];
  i32 onSquare = SortValue[board.Squares[MoveFrom(m)]];
  int n = 1;
  for (int side = board.SideToMove; x.Attackers != 0 && n < MaxExchange - 1;) {
    side ^= 1;
    const int sq = x.CheapestAttacker(side);
    if (sq < 0) break;
    n++;
    gain[n] = onSquare - gain[n - 1];
    onSquare = SortValue[board.Squares[sq]];
    x.Attackers &= ClearMask[sq];
    if (CanUncover(board.Squares[sq])) x.Uncover<false>(sq);
  }
  for (int k = n; k >= 2; k--)
    if (-gain[k] < gain[k - 1]) gain[k - 1] = -gain[k];
  return gain[1];
}

// The exchange's value is v1 - max(0, r2), where capture k, taking a piece
// worth v_k, nets its side r_k = v_k - max(0, r_(k+1)) (r = 0 past the last
// capture): each side recaptures only where that gains. Whether that reaches
// the threshold unfolds capture by capture into bounds on the next r: "r_k at
// most s" (s >= 0) holds without capture k, and otherwise asks for
// r_(k+1) >= v_k - s unless that is <= 0; "r_k at least s" (s > 0) fails
// without capture k, and otherwise asks for r_(k+1) <= v_k - s unless that
// is < 0. So the captures are played out only until one bound settles it.
bool ExchangeAtLeast(const TBoard& board, Move m, i32 threshold) {
  i32 known;
  if (KnownExchange(board, m, known)) return known >= threshold;
  i32 s = SortValue[board.Squares[MoveTo(m)]] - threshold;
  if (s < 0) return false;
  TExchange x = ExchangeAfter<true>(board, m);
  i32 onSquare = SortValue[board.Squares[MoveFrom(m)]];
  bool atMost = true;  // the bound on the next capture: "at most s", or "at least s"
  for (int side = board.SideToMove, n = 1; n < MaxExchange - 1; n++) {
    side ^= 1;
    const int sq = x.Attackers != 0 ? x.CheapestAttacker(side) : -1;
    if (sq < 0) return atMost;
    s = onSquare - s;
    if (atMost ? s <= 0 : s < 0) return atMost;
    onSquare = SortValue[board.Squares[sq]];
    x.Attackers &= ClearMask[sq];
    if (CanUncover(board.Squares[sq])) x.Uncover<true>(sq);
    atMost = !atMost;
  }
  return atMost;
}

bool ExchangeLoses(const TBoard& board, Move m) {
  const int victim = board.Squares[MoveTo(m)];
  if (victim != Empty && SortValue[board.Squares[MoveFrom(m)]] <= SortValue[victim]) return false;
  return !ExchangeAtLeast(board, m, 0);
}

namespace {

// Scores every move and puts those `ahead` picks in front of the rest, each
// group in the generator's order; returns where the rest starts.
template <typename Ahead, typename Score>
int ScoreInTwoGroups(TMoveList& list, Ahead ahead, Score score) {
  Move rest[MaxMoves];
  i32 restScore[MaxMoves];
  int front = 0, behind = 0;
  for (int i = 1; i <= list.Count; i++) {
    const Move m = list.Moves[i];
    if (ahead(m)) {
      front++;
      list.Moves[front] = m;
      list.Scores[front] = score(m);
    } else {
      rest[behind] = m;
      restScore[behind] = score(m);
      behind++;
    }
  }
  for (int i = 0; i < behind; i++) {
    list.Moves[front + 1 + i] = rest[i];
    list.Scores[front + 1 + i] = restScore[i];
  }
  return front + 1;
}

}  // namespace

// Every move the search ranks above the quiet ones (the hash move, captures
// and promotions, which outscore any killer or history value) is put in
// front of the quiet moves, each group in the generator's order. The stable
// order by score is then the front group's followed by the quiet group's, so
// the pickers take the two apart: choosing a capture never scans the quiet
// moves, and a node that ends before its first quiet move never orders them.
void ScoreMoves(const TBoard& board, TMoveList& list, const THistory& history, Move hashMove, int ply) {
  static_assert(HistoryLimit < SecondKillerScore && FirstKillerScore < CaptureScore);
  const Move* killers = history.Killers[ply < 0 ? 0 : ply > 64 ? 64 : ply];
  list.QuietFrom = ScoreInTwoGroups(
      list, [&](Move m) { return m == hashMove || !IsQuiet(m); },
      [&](Move m) {
        if (m == hashMove) return HashMoveScore;
        if (!IsQuiet(m)) return CaptureScore + MvvLva(board, m);
        if (m == killers[1]) return FirstKillerScore;
        if (m == killers[2]) return SecondKillerScore;
        return history.HistoryValue[board.Squares[MoveFrom(m)]][MoveTo(m)];
      });
}

// The quiescence search's lists the same way: captures in front, the other
// moves (quiet checks, evasions, promotions) behind with one score, so in
// the generator's order.
void ScoreCaptures(const TBoard& board, TMoveList& list) {
  list.QuietFrom = ScoreInTwoGroups(
      list, [](Move m) { return IsCapture(m); },
      [&](Move m) { return IsCapture(m) ? CaptureScore + MvvLva(board, m) : QuietQuiescenceScore; });
}

namespace {

#if defined(__AVX2__)
// Stable sort of Moves[first..last] by falling score: each move goes to its
// rank, the number of moves ahead of it (a higher score, or an equal one
// earlier in the list). The ranks are counted without a branch, in a loop the
// compiler turns into vector compares of a block of scores at a time; the
// range is padded to whole blocks with scores that rank behind every move.
// Where the vectors are narrower, the insertion sort below costs less.
#if defined(__AVX512F__)
constexpr int Block = 16;
#else
constexpr int Block = 8;
#endif
void SortRange(TMoveList& list, int first, int last) {
  const int n = last - first + 1;
  if (n < 2) return;
  const int padded = (n + Block - 1) / Block * Block;
  alignas(64) i32 score[MaxMoves + Block];
  Move move[MaxMoves];
  for (int i = 0; i < n; i++) {
    score[i] = list.Scores[first + i];
    move[i] = list.Moves[first + i];
  }
  for (int i = n; i < padded; i++) score[i] = INT32_MIN;
  for (int i = 0; i < n; i++) {
    const i32 own = score[i];
    int rank = 0;
    for (int j = 0; j < padded; j++) rank += (score[j] > own) | ((score[j] == own) & (j < i));
    list.Moves[first + rank] = move[i];
    list.Scores[first + rank] = own;
  }
}
#else
// Insertion sort of Moves[first..last], stable: equal scores keep the
// generator's order.
void SortRange(TMoveList& list, int first, int last) {
  for (int i = first + 1; i <= last; i++) {
    const Move m = list.Moves[i];
    const i32 score = list.Scores[i];
    int j = i - 1;
    for (; j >= first && list.Scores[j] < score; j--) {
      list.Moves[j + 1] = list.Moves[j];
      list.Scores[j + 1] = list.Scores[j];
    }
    list.Moves[j + 1] = m;
    list.Scores[j + 1] = score;
  }
}
#endif

// The pickers hand moves out in the order of that stable sort, but most
// nodes end after their first move or two: the first moves of a range are
// found by selection, and only a range that gets further is sorted in full.
// Three picks for captures; one for the quiet moves, since a node that gets
// past its first quiet move (mostly a killer) tends to try them all.
constexpr int SelectedCaptures = 3;
constexpr int SelectedQuiets = 1;

// Puts the move the sorted order of Moves[first..last] has at Cursor + 1
// there (the cursor inside the range or just before it). Selection takes the
// earliest of the best scores and shifts the moves it passes, so the rest
// keep their order and the result is the sorted range's. Calling it again for
// the same cursor changes nothing.
template <int SelectedPicks>
void BringNextForward(TMoveList& list, int first, int last) {
  const int next = list.Cursor + 1;
  const int picked = next - first;
  if (picked > SelectedPicks || next > last) return;
  if (picked == SelectedPicks) {
    SortRange(list, next, last);
    return;
  }
  int best = next;
  for (int j = next + 1; j <= last; j++)
    if (list.Scores[j] > list.Scores[best]) best = j;
  if (best == next) return;
  const Move m = list.Moves[best];
  const i32 score = list.Scores[best];
  for (int j = best; j > next; j--) {
    list.Moves[j] = list.Moves[j - 1];
    list.Scores[j] = list.Scores[j - 1];
  }
  list.Moves[next] = m;
  list.Scores[next] = score;
}

}  // namespace

void SortMoves(TMoveList& list) { SortRange(list, 1, list.Count); }

void PrepareMoves(TBoard& board, TMoveList& list, TMoveList& badCaptures, const TCheckInfo& ci, const THistory& history,
                  Move hashMove, int ply) {
  GenerateMoves(board, list, ci);
  ScoreMoves(board, list, history, hashMove, ply);
  list.Cursor = 0;
  list.Phase = 0;
  badCaptures.Count = 0;
  badCaptures.Cursor = 0;
}

Move PickMove(TMoveList& list, TMoveList& badCaptures, const TBoard& board, Move hashMove) {
  if (list.Phase == 0) {
    const int last = list.QuietFrom - 1;
    while (list.Cursor < last) {
      BringNextForward<SelectedCaptures>(list, 1, last);
      const Move m = list.Moves[++list.Cursor];
      if (m == hashMove) return m;
      // Losing captures wait until every quiet move has had its turn.
      if (!ExchangeLoses(board, m)) return m;
      if (badCaptures.Count < MaxMoves) badCaptures.Moves[++badCaptures.Count] = m;
    }
    list.Phase = 1;
  }
  if (list.Phase == 1) {
    if (list.Cursor < list.Count) {
      BringNextForward<SelectedQuiets>(list, list.QuietFrom, list.Count);
      return list.Moves[++list.Cursor];
    }
    list.Phase = 2;
  }
  if (badCaptures.Cursor < badCaptures.Count) return badCaptures.Moves[++badCaptures.Cursor];
  return 0;
}

void PrepareQuiescenceMoves(TBoard& board, TMoveList& list, const TCheckInfo& ci, int selector) {
  if (board.InCheck)
    GenerateEvasions(board, list, ci);
  else if (selector < 0)
    GenerateCaptures(board, list);
  else
    GenerateCapturesChecks(board, list, ci);
  ScoreCaptures(board, list);
  list.Cursor = 0;
}

Move NextMove(TMoveList& list) {
  if (list.Cursor >= list.Count) return 0;
  if (list.Cursor + 1 < list.QuietFrom) BringNextForward<SelectedCaptures>(list, 1, list.QuietFrom - 1);
  return list.Moves[++list.Cursor];
}
