// The position record, set-up from FEN, and making and unmaking moves.
#pragma once

#include <string>

#include "core/bitboards.h"
#include "core/types.h"

constexpr int KeyHistorySize = 4097;
// Keys the moves of a "position " line may fill: the rest of the key
// history is kept for the deepest search (64 plies with null moves and
// extensions fit twice over). A longer game drops the keys no repetition
// can reach any more.
constexpr int MaxGameMoves = KeyHistorySize - 1 - 128;

struct TBoard {
  i32 SideToMove;
  SignedArray<Bitboard, -5, 5> PieceBB;  // pawns..queens of both sides; kings only in KingSq
  i32 KingSq[2];
  i32 Squares[64];
  // [0] white, [1] black, [2] all rank-major; where kept, [3] file-major,
  // [4] anti-diagonal-major, [5] diagonal-major.
  Bitboard Occupied[OccupancyLayouts];
  i32 Rule50;
  i32 HistoryCount;
  i32 Castling;
  i32 EpSquare;
  bool InCheck;
  u64 Key;
  u64 PawnKey;
  u32 MatKey;
  i32 PieceCount[2];
  // The castlings of this set-up, by side and wing (0 short, towards the
  // h-file; 1 long, towards the a-file). Without a right the entries hold
  // the standard castling's. Rights are lost, never gained, so the tables
  // stay fixed for the moves played from the set-up.
  i32 CastleRookSq[2][2];      // the castling rook's square
  Move CastleMoves[2][2];      // the word the generators give the castling
  Bitboard CastlePath[2][2];   // must be empty, that king and rook aside
  Bitboard CastleKingPath[2][2];  // the squares the king crosses or lands on
  u8 RightsKept[64];           // rights that survive a move from or to the square
  // Some right is not the standard castling (king and rook not on the e-file
  // and the corner) or is written as king takes rook: the generators then
  // take the general path and castle by the tables above.
  bool Chess960;
  // The keys of the positions played, for the repetition test: 32 KiB, kept
  // last so that the fields every move reads and writes share a few lines.
  u64 KeyHistory[KeyHistorySize];
};

// Squares in the rotated layouts, Occupied[3..5], gathered before they are
// written. Where the position keeps no rotated layout the set is empty, and
// its updates compile to nothing.
struct TRotated {
#ifndef VEXAL_EXTRACTED_LINES
  Bitboard File = 0, Anti = 0, Diag = 0;
#endif
};
inline TRotated RotatedOf(int sq) {
#ifndef VEXAL_EXTRACTED_LINES
  return {SetMask90[sq], SetMaskA8H1[sq], SetMaskA1H8[sq]};
#else
  (void)sq;
  return {};
#endif
}
inline TRotated operator|(const TRotated& a, const TRotated& b) {
#ifndef VEXAL_EXTRACTED_LINES
  return {a.File | b.File, a.Anti | b.Anti, a.Diag | b.Diag};
#else
  (void)b;
  return a;
#endif
}
inline void SetRotated(TBoard& board, const TRotated& r) {
#ifndef VEXAL_EXTRACTED_LINES
  board.Occupied[3] |= r.File;
  board.Occupied[4] |= r.Anti;
  board.Occupied[5] |= r.Diag;
#else
  (void)board, (void)r;
#endif
}
inline void ToggleRotated(TBoard& board, const TRotated& r) {
#ifndef VEXAL_EXTRACTED_LINES
  board.Occupied[3] ^= r.File;
  board.Occupied[4] ^= r.Anti;
  board.Occupied[5] ^= r.Diag;
#else
  (void)board, (void)r;
#endif
}
// Puts sq into the occupancy of all pieces, or takes it out, in every layout
// kept; the sets by side stay as they are.
inline void ToggleOccupied(TBoard& board, int sq) {
  board.Occupied[2] ^= SetMask[sq];
  ToggleRotated(board, RotatedOf(sq));
}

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
  bool Castled;       // the rook moved too
  bool KingTookRook;  // ... and the move was written as the king taking it
  u64 SavedKey;
  u64 SavedPawnKey;
  u32 SavedMatKey;
};

extern const char* const StartFen;
// Castling rights that survive a move from or to each square when king and
// rooks start on e1, a1, h1, e8, a8 and h8.
extern const i32 CastleMask[64];

// Where castling puts king and rook, whatever their start: g1/f1 for the
// short castling, c1/d1 for the long one, mirrored for black.
constexpr int CastleKingTo(int side, int wing) { return (side == White ? 0 : 56) + (wing == 0 ? 6 : 2); }
constexpr int CastleRookTo(int side, int wing) { return (side == White ? 0 : 56) + (wing == 0 ? 5 : 3); }

void ClearBoard(TBoard& board);
void PutPiece(int side, int piece, int sq, TBoard& board);

// The most pieces of one kind (pawns included) a side may have in a set-up.
constexpr int MaxSetupKind = 10;

// Sets the board from a FEN text (a text shorter than 10 characters gives
// the start position). Any position the engine can search is taken, however
// unlikely in a game. Refused are: a placement (the first word) that is not
// eight ranks of eight squares, a side field other than w or b, a side
// without exactly one king, a pawn on the first or last rank, more than
// MaxSetupKind of one kind on one side, and the side not to move in check.
// A refused text leaves the board as it was; the result is then false and
// the reason, when asked for, is written to *refusal as a short sentence.
// The castling field may name rights by the letters KQkq
// (the outermost rook of that wing) or by the rook's file (X-FEN and
// Shredder-FEN). With kingTakesRook (the protocol's Chess960 mode) every
// castling is written as the king moving onto its own rook; without it only
// castlings other than from e1/e8 with a corner rook are, the standard ones
// staying a king move of two files.
bool SetPosition(const std::string& text, TBoard& board, bool kingTakesRook = false, std::string* refusal = nullptr);

void SaveState(const TBoard& board, TUndo& undo);
void MakeMove(int side, Move m, TBoard& board, TUndo& undo);
// The key MakeMove would give the position, worked out without playing the
// move, so that a search can start loading the next table entry early.
u64 KeyAfterMove(const TBoard& board, Move m);
void UnmakeMove(int side, TBoard& board, const TUndo& undo);
void RemovePiece(int side, int sq, int piece, TBoard& board, bool keys);
void AddPiece(int side, int sq, int piece, TBoard& board, bool keys);
void MovePiece(int side, int from, int to, int piece, TBoard& board, bool keys);
