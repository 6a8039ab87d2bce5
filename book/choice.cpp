// The book move of a position: its entries decoded, checked against the
// legal moves, and one of them chosen by weight.
#include "book/choice.h"

#include "board/move.h"
#include "book/key.h"
#include "movegen/legalmoves.h"

namespace {

// The same move, whatever flags the word carries beside squares and piece.
bool SameMove(Move a, Move b) { return (a & ~CaptureFlag) == (b & ~CaptureFlag); }

bool Allowed(Move m, const Move* allowed, int allowedCount) {
  if (allowedCount == 0) return true;
  for (int i = 0; i < allowedCount; i++)
    if (SameMove(m, allowed[i])) return true;
  return false;
}

// A fixed mix of the seed's steps (SplitMix64): the same seed gives the same
// choices everywhere.
u64 NextRandom(u64& seed) {
  u64 z = (seed += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

Move BookEntryMove(uint16_t code, const TBoard& board, const TMoveList& legal) {
  const int to = code & 63, from = (code >> 6) & 63, promo = (code >> 12) & 7;
  if (promo > 4) return 0;
  // The book numbers the promotion pieces from the knight as 1.
  Move wanted = MakeMoveWord(from, to, promo != 0 ? u32(promo + 1) << 12 : 0);
  const int side = board.SideToMove;
  const int sign = side == White ? 1 : -1;
  const int home = side == White ? 4 : 60;
  if (from == home && board.Squares[from] == sign * King && board.Squares[to] == sign * Rook &&
      (to == home + 3 || to == home - 4)) {
    const int wing = to > from ? 0 : 1;
    if (!(board.Castling & (1 << (2 * side + wing))) || board.CastleRookSq[side][wing] != to) return 0;
    wanted = board.CastleMoves[side][wing];
  }
  for (int i = 1; i <= legal.Count; i++)
    if (SameMove(legal.Moves[i], wanted)) return legal.Moves[i];
  return 0;
}

bool BookMove(const TBook& book, TBoard& board, bool best, u64& seed, const Move* allowed, int allowedCount,
              TBookChoice& out) {
  out = TBookChoice();
  if (!book.IsOpen()) return false;
  TBookEntry entries[MaxBookEntries];
  const int found = book.FindEntries(BookKey(board), entries, MaxBookEntries);
  if (found == 0) return false;
  TMoveList legal;
  GenerateLegalMoves(board, legal);
  Move moves[MaxBookEntries];
  u32 weights[MaxBookEntries];
  int kept = 0;
  for (int i = 0; i < found; i++) {
    const Move m = BookEntryMove(entries[i].MoveCode, board, legal);
    if (m == 0 || entries[i].Weight == 0 || !Allowed(m, allowed, allowedCount)) continue;
    moves[kept] = m;
    weights[kept] = entries[i].Weight;
    out.TotalWeight += entries[i].Weight;
    kept++;
  }
  if (kept == 0) return false;
  int chosen = 0;
  if (best) {
    for (int i = 1; i < kept; i++)
      if (weights[i] > weights[chosen]) chosen = i;
  } else {
    u64 ticket = NextRandom(seed) % out.TotalWeight;
    while (ticket >= weights[chosen]) ticket -= weights[chosen++];
  }
  out.Chosen = moves[chosen];
  out.Weight = weights[chosen];
  out.Candidates = kept;
  return true;
}

std::string BookChoiceText(const TBookChoice& choice) {
  return "book move " + MoveToText(choice.Chosen) + " weight " + std::to_string(choice.Weight);
}
