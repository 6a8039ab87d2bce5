// The key by which opening books look a position up.
#pragma once

#include "board/board.h"

constexpr int BookRandomCount = 781;
// Offsets of the groups after the 768 piece numbers.
constexpr int BookRandomCastle = 768;  // white short, white long, black short, black long
constexpr int BookRandomEnPassant = 772;  // by file
constexpr int BookRandomTurn = 780;       // white to move

extern const u64 BookRandom[BookRandomCount];

// The file (0..7) of the pawn that has just made a double step when a pawn
// of the side to move stands beside it, else -1. Whether that pawn may
// really take (it may be pinned) is not asked: books count the file all the
// same.
int BookEnPassantFile(const TBoard& board);

// The book key of the position: its pieces, castling rights, the en-passant
// file as above and the side to move.
u64 BookKey(const TBoard& board);
