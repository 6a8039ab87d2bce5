// The position record, set-up from FEN, and making and unmaking moves.
#pragma once

#include <string>

#include "core/bitboards.h"
#include "core/types.h"

constexpr int KeyHistorySize = 4097;
// Moves a "position " line may play from one set-up: the rest of the key
// history is kept for the deepest search (64 plies with null moves and
// extensions fit twice over).
constexpr int MaxGameMoves = KeyHistorySize - 1 - 128;

struct TBoard {
  i32 SideToMove;
  SignedArray<Bitboard, -5, 5> PieceBB;  // pawns..queens of both sides; kings only in KingSq
  i32 KingSq[2];
  i32 Squares[64];
  // [0] white, [1] black, [2] all rank-major, [3] file-major,
  // [4] anti-diagonal-major, [5] diagonal-major.
  Bitboard Occupied[6];
  i32 Rule50;
  u64 KeyHistory[KeyHistorySize];
  i32 HistoryCount;
  i32 Castling;
  i32 EpSquare;
  bool InCheck;
  u64 Key;
  u64 PawnKey;
  u32 MatKey;
  i32 PieceCount[2];
};

struct TUndo {
  i32 Piece;
  i32 From;
  i32 To;
  i32 CapSq;
  i32 Promo;
  i32 Captured;
  i32 SavedRule50;
  i32 SavedCastling;
  i32 SavedEpSquare;
  bool SavedInCheck;
  bool Castled;
  u64 SavedKey;
  u64 SavedPawnKey;
  u32 SavedMatKey;
};

extern const char* const StartFen;
extern const i32 CastleMask[64];

void ClearBoard(TBoard& board);
void PutPiece(int side, int piece, int sq, TBoard& board);

// Sets the board from a FEN text (a text shorter than 10 characters gives
// the start position). A text that describes no reachable, consistent
// position is refused: the board keeps its previous position and the
// result is false.
bool SetPosition(const std::string& text, TBoard& board);

void SaveState(const TBoard& board, TUndo& undo);
void MakeMove(int side, Move m, TBoard& board, TUndo& undo);
// The key MakeMove would give the position, worked out without playing the
// move, so that a search can start loading the next table entry early.
u64 KeyAfterMove(const TBoard& board, Move m);
void UnmakeMove(int side, TBoard& board, const TUndo& undo);
void RemovePiece(int side, int sq, int piece, TBoard& board, bool keys);
void AddPiece(int side, int sq, int piece, TBoard& board, bool keys);
void MovePiece(int side, int from, int to, int piece, TBoard& board, bool keys);
