// Choosing the move to play from an opening book.
#pragma once

#include <string>

#include "board/board.h"
#include "book/bookfile.h"
#include "movegen/movegen.h"

// Entries read for one position; a book holding more for one key is damaged
// and the rest are not looked at.
constexpr int MaxBookEntries = 2 * MaxMoves;

// The move a book entry codes in this position, as the move generators give
// it, or 0 when no legal move answers to it. Castling is coded as the king
// moving onto its rook (e1h1, e1a1, e8h8, e8a8) and becomes the board's own
// castling move.
Move BookEntryMove(uint16_t code, const TBoard& board, const TMoveList& legal);

struct TBookChoice {
  Move Chosen = 0;
  u32 Weight = 0;       // the chosen entry's
  u64 TotalWeight = 0;  // of the entries that could be played
  int Candidates = 0;   // how many entries could be played
};

// Picks a book move for the position: among its entries whose move is legal
// here, inside allowed when allowedCount is not 0 (the protocol's
// "searchmoves"), and whose weight is not 0, either the heaviest (best; the
// first of equals in the file) or one drawn at random with chances in
// proportion to the weights, by a generator that advances seed. False, and
// out cleared, when no entry qualifies. The board is left as it was.
bool BookMove(const TBook& book, TBoard& board, bool best, u64& seed, const Move* allowed, int allowedCount,
              TBookChoice& out);

// The text of the engine's "info string" line about the choice.
std::string BookChoiceText(const TBookChoice& choice);
