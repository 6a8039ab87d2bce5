// Writes a board back as FEN text, optionally colour-flipped (ranks
// mirrored, colours and the side to move exchanged), for fixtures and for
// comparing a position with its twin. The rights of a Chess960 set-up are
// written with their rooks' files.
#pragma once

#include <string>

#include "board/board.h"

inline std::string FenOf(const TBoard& b, bool mirrored = false) {
  static const char letters[] = "kqrbnp.PNBRQK";
  const int flip = mirrored ? 56 : 0;
  const int sign = mirrored ? -1 : 1;
  std::string fen;
  for (int r = 7; r >= 0; r--) {
    int gap = 0;
    for (int f = 0; f < 8; f++) {
      const int p = sign * b.Squares[(8 * r + f) ^ flip];
      if (p == 0) {
        gap++;
        continue;
      }
      if (gap) fen += char('0' + gap);
      gap = 0;
      fen += letters[p + 6];
    }
    if (gap) fen += char('0' + gap);
    if (r) fen += '/';
  }
  const int side = mirrored ? b.SideToMove ^ 1 : b.SideToMove;
  fen += side == White ? " w " : " b ";
  const int castling = mirrored ? (b.Castling & 3) << 2 | (b.Castling & 12) >> 2 : b.Castling;
  std::string rights;
  if (b.Chess960) {
    // Shredder-FEN: the file of each castling rook, upper case for white.
    for (int side = 0; side < 2; side++)
      for (int wing = 0; wing < 2; wing++)
        if (castling & (1 << (2 * side + wing))) {
          const int file = b.CastleRookSq[mirrored ? side ^ 1 : side][wing] & 7;
          rights += char((side == White ? 'A' : 'a') + file);
        }
  } else {
    if (castling & 1) rights += 'K';
    if (castling & 2) rights += 'Q';
    if (castling & 4) rights += 'k';
    if (castling & 8) rights += 'q';
  }
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  if (b.EpSquare >= 0) {
    const int ep = b.EpSquare ^ flip;
    fen += char('a' + ep % 8);
    fen += char('1' + ep / 8);
  } else {
    fen += '-';
  }
  fen += ' ' + std::to_string(b.Rule50) + " 1";
  return fen;
}
