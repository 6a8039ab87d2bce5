// The book key of a position, worked out from scratch from the board.
#include "book/key.h"

#include "core/tables.h"

int BookEnPassantFile(const TBoard& board) {
  // The board keeps a set-up's en-passant square whether or not a pawn can
  // take there, and after a move only when an enemy pawn stands beside the
  // double step; asking for a pawn of the side to move covers both.
  const int ep = board.EpSquare;
  if (ep < 0) return -1;
  const int us = board.SideToMove;
  const Bitboard takers = PawnAttacks[us ^ 1][ep] & board.PieceBB[us == White ? Pawn : -Pawn];
  return takers ? FileOfSq(ep) : -1;
}

u64 BookKey(const TBoard& board) {
  u64 key = 0;
  for (int sq = 0; sq < 64; sq++) {
    const int piece = board.Squares[sq];
    if (piece == 0) continue;
    // Kinds run black pawn, white pawn, black knight, ... white king.
    const int kind = 2 * ((piece > 0 ? piece : -piece) - 1) + (piece > 0 ? 1 : 0);
    key ^= BookRandom[64 * kind + sq];
  }
  // The board's right bits are white short, white long, black short, black
  // long: the order of the book's four numbers.
  for (int right = 0; right < 4; right++)
    if (board.Castling & (1 << right)) key ^= BookRandom[BookRandomCastle + right];
  if (const int file = BookEnPassantFile(board); file >= 0) key ^= BookRandom[BookRandomEnPassant + file];
  if (board.SideToMove == White) key ^= BookRandom[BookRandomTurn];
  return key;
}
