// The generators give pseudo-legal moves outside check; making each one and
// asking whether the own king is attacked settles them. This runs once per
// protocol move, never inside the search, so its cost does not matter.
#include "movegen/legalmoves.h"

#include "board/attacks.h"
#include "board/move.h"

void GenerateLegalMoves(TBoard& board, TMoveList& candidates) {
  TMoveList pseudo;
  pseudo.Count = 0;
  GenerateMoves(board, pseudo);
  candidates.Count = 0;
  const int us = board.SideToMove;
  for (int i = 1; i <= pseudo.Count && i <= MaxMoves; i++) {
    TUndo undo;
    SaveState(board, undo);
    MakeMove(us, pseudo.Moves[i], board, undo);
    const bool kingSafe = !IsAttacked(us ^ 1, board.KingSq[us], board);
    UnmakeMove(us, board, undo);
    if (kingSafe) candidates.Moves[++candidates.Count] = pseudo.Moves[i];
  }
}

Move FindLegalMove(TBoard& board, const std::string& text) {
  if (text.size() < 4 || text.size() > 5) return 0;
  TMoveList legal;
  GenerateLegalMoves(board, legal);
  for (int i = 1; i <= legal.Count; i++)
    if (MoveToText(legal.Moves[i]) == text) return legal.Moves[i];
  return 0;
}

bool IsLegalMove(TBoard& board, Move m) {
  if (m == 0) return false;
  TMoveList legal;
  GenerateLegalMoves(board, legal);
  for (int i = 1; i <= legal.Count; i++)
    if (legal.Moves[i] == m) return true;
  return false;
}
