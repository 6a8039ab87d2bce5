// Move words to and from UCI coordinate text.
#include "board/move.h"

const char* const SquareName[64] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"};

std::string MoveToText(Move m) {
  static const char promoLetter[8] = {0, 0, 'n', 'b', 'r', 'q', 0, 0};
  std::string text = std::string(SquareName[MoveFrom(m)]) + SquareName[MoveTo(m)];
  if (const char letter = promoLetter[MovePromo(m)]) text += letter;
  return text;
}

int SquareFromText(const std::string& t) {
  for (int s = 0; s < 64; s++)
    if (t == SquareName[s]) return s;
  return -1;
}

Move TextToMove(const std::string& t, const TBoard& board) {
  if (t.size() < 4) return 0;
  const int from = SquareFromText(t.substr(0, 2));
  const int to = SquareFromText(t.substr(2, 2));
  if (from < 0 || to < 0) return 0;
  Move m = MakeMoveWord(from, to);
  const int piece = board.Squares[from];
  // A piece of the mover's own colour on the to-square is the rook of a
  // castling written as king takes rook, not a capture.
  if (board.Squares[to] != 0 && board.Squares[to] * piece <= 0) m |= CaptureFlag;
  if ((piece == Pawn || piece == -Pawn) && to == board.EpSquare) m |= CaptureFlag;
  if (t.size() == 5) {
    switch (t[4]) {
      case 'n': m |= 0x2000; break;
      case 'b': m |= 0x3000; break;
      case 'r': m |= 0x4000; break;
      case 'q': m |= 0x5000; break;
      default: break;
    }
  }
  return m;
}
