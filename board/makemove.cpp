// Playing and taking back moves, with incremental keys and occupancies.
#include "board/keys.h"
#include "core/tables.h"

// Castling rights that survive a move from or to each square.
const i32 CastleMask[64] = {
    253, 255, 255, 255, 252, 255, 255, 254,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    247, 255, 255, 255, 243, 255, 255, 251};

namespace {

inline void ToggleOccupancy(int side, int sq, TBoard& board) {
  board.Occupied[side] ^= SetMask[sq];
  board.Occupied[2] ^= SetMask[sq];
  board.Occupied[3] ^= SetMask90[sq];
  board.Occupied[4] ^= SetMaskA8H1[sq];
  board.Occupied[5] ^= SetMaskA1H8[sq];
}

// Rook squares of the four castlings, keyed by the king's destination.
struct TRookJump {
  int From, To;
};
inline TRookJump CastlingRook(int kingTo) {
  switch (kingTo) {
    case 6: return {7, 5};
    case 2: return {0, 3};
    case 62: return {63, 61};
    default: return {56, 59};
  }
}

// The piece operations, with the key updates chosen at compile time: making
// a move updates them, unmaking copies them back from the undo record.
template <bool Keys>
inline void Remove(int side, int sq, int piece, TBoard& board) {
  board.Squares[sq] = 0;
  board.PieceBB[piece] &= ClearMask[sq];
  board.Occupied[side] &= ClearMask[sq];
  board.Occupied[2] &= ClearMask[sq];
  board.Occupied[3] &= ClearMask90[sq];
  board.Occupied[4] &= ClearMaskA8H1[sq];
  board.Occupied[5] &= ClearMaskA1H8[sq];
  if constexpr (Keys) {
    board.Key ^= ZobristPiece[piece][sq];
    if (piece == Pawn || piece == -Pawn) board.PawnKey ^= ZobristPawn[side][sq];
    const int n = PopCount(board.PieceBB[piece]);
    board.MatKey ^= ZobristMat[piece][n + 1] ^ ZobristMat[piece][n];
  }
}

template <bool Keys>
inline void Add(int side, int sq, int piece, TBoard& board) {
  board.Squares[sq] = piece;
  board.PieceBB[piece] |= SetMask[sq];
  board.Occupied[side] |= SetMask[sq];
  board.Occupied[2] |= SetMask[sq];
  board.Occupied[3] |= SetMask90[sq];
  board.Occupied[4] |= SetMaskA8H1[sq];
  board.Occupied[5] |= SetMaskA1H8[sq];
  if constexpr (Keys) {
    board.Key ^= ZobristPiece[piece][sq];
    if (piece == Pawn || piece == -Pawn) board.PawnKey ^= ZobristPawn[side][sq];
    const int n = PopCount(board.PieceBB[piece]);
    board.MatKey ^= ZobristMat[piece][n] ^ ZobristMat[piece][n - 1];
  }
}

// Castling written as the king taking its own rook: king and rook go to
// their destinations, any of the four squares possibly the same, so both
// are lifted before either is put down.
template <bool Keys>
inline void CastleOntoRook(int side, int kingFrom, int kingTo, int rookFrom, int rookTo, TBoard& board) {
  const int king = side == White ? King : -King;
  const int rook = side == White ? Rook : -Rook;
  board.Squares[kingFrom] = 0;
  board.Squares[rookFrom] = 0;
  ToggleOccupancy(side, kingFrom, board);
  ToggleOccupancy(side, rookFrom, board);
  ToggleOccupancy(side, kingTo, board);
  ToggleOccupancy(side, rookTo, board);
  board.Squares[kingTo] = king;
  board.Squares[rookTo] = rook;
  board.KingSq[side] = kingTo;
  board.PieceBB[rook] ^= SetMask[rookFrom] ^ SetMask[rookTo];
  if constexpr (Keys)
    board.Key ^= ZobristPiece[king][kingFrom] ^ ZobristPiece[king][kingTo] ^ ZobristPiece[rook][rookFrom] ^
                 ZobristPiece[rook][rookTo];
}

template <bool Keys>
inline void Relocate(int side, int from, int to, int piece, TBoard& board) {
  board.Squares[from] = 0;
  board.Squares[to] = piece;
  ToggleOccupancy(side, from, board);
  ToggleOccupancy(side, to, board);
  if (piece == King || piece == -King)
    board.KingSq[side] = to;
  else
    board.PieceBB[piece] ^= SetMask[from] | SetMask[to];
  if constexpr (Keys) {
    board.Key ^= ZobristPiece[piece][from] ^ ZobristPiece[piece][to];
    if (piece == Pawn || piece == -Pawn) board.PawnKey ^= ZobristPawn[side][from] ^ ZobristPawn[side][to];
  }
}

}  // namespace

void RemovePiece(int side, int sq, int piece, TBoard& board, bool keys) {
  if (keys)
    Remove<true>(side, sq, piece, board);
  else
    Remove<false>(side, sq, piece, board);
}

void AddPiece(int side, int sq, int piece, TBoard& board, bool keys) {
  if (keys)
    Add<true>(side, sq, piece, board);
  else
    Add<false>(side, sq, piece, board);
}

void MovePiece(int side, int from, int to, int piece, TBoard& board, bool keys) {
  if (keys)
    Relocate<true>(side, from, to, piece, board);
  else
    Relocate<false>(side, from, to, piece, board);
}

void SaveState(const TBoard& board, TUndo& undo) {
  undo.SavedRule50 = board.Rule50;
  undo.SavedCastling = board.Castling;
  undo.SavedEpSquare = board.EpSquare;
  undo.SavedInCheck = board.InCheck;
  undo.SavedKey = board.Key;
  undo.SavedPawnKey = board.PawnKey;
  undo.SavedMatKey = board.MatKey;
}

void MakeMove(int side, Move m, TBoard& board, TUndo& undo) {
  const int up = side == White ? 8 : -8;
  const int enemy = side == White ? -1 : 1;  // sign of the opponent's pieces, and its pawn code
  const int from = MoveFrom(m), to = MoveTo(m);
  const int piece = board.Squares[from];
  undo.From = from;
  undo.To = to;
  undo.Piece = piece;
  undo.Promo = MovePromo(m);
  undo.Captured = board.Squares[to];
  undo.Castled = false;
  undo.KingTookRook = false;

  board.Rule50++;
  board.SideToMove ^= 1;
  board.Key ^= SideKey;

  const int rights = board.Castling & board.RightsKept[from] & board.RightsKept[to];
  if (rights != board.Castling) {
    board.Key ^= ZobristCastle[board.Castling] ^ ZobristCastle[rights];
    board.Castling = rights;
  }
  if (board.EpSquare >= 0) {
    board.Key ^= ZobristPiece[0][board.EpSquare];
    board.EpSquare = -1;
  }

  if (piece == Pawn || piece == -Pawn) {
    board.Rule50 = 0;
    // Record the passed-over square only when an enemy pawn can take there,
    // so that equal positions get equal keys.
    if (to - from == 2 * up) {
      const int passed = from + up;
      if (PawnAttacks[side][passed] & board.PieceBB[enemy]) {
        board.EpSquare = passed;
        board.Key ^= ZobristPiece[0][passed];
      }
    }
  }

  if (IsCapture(m)) {
    board.Rule50 = 0;
    undo.CapSq = to;
    if (undo.Captured == 0) {
      undo.CapSq = to - up;
      undo.Captured = enemy;
    }
    if (enemy * undo.Captured > 1) board.PieceCount[side ^ 1]--;
    Remove<true>(side ^ 1, undo.CapSq, undo.Captured, board);
  }

  if (undo.Promo != 0) {
    board.PieceCount[side]++;
    Remove<true>(side, from, piece, board);
    Add<true>(side, to, -enemy * undo.Promo, board);
  } else if (piece != King && piece != -King) {
    Relocate<true>(side, from, to, piece, board);
  } else if (undo.Captured == -enemy * Rook) {
    // The king onto its own rook: castling, never a capture.
    undo.Captured = 0;
    undo.Castled = true;
    undo.KingTookRook = true;
    const int wing = to > from ? 0 : 1;
    CastleOntoRook<true>(side, from, CastleKingTo(side, wing), to, CastleRookTo(side, wing), board);
  } else {
    Relocate<true>(side, from, to, piece, board);
    if (from - to == 2 || to - from == 2) {
      undo.Castled = true;
      const TRookJump rook = CastlingRook(to);
      Relocate<true>(side, rook.From, rook.To, -enemy * Rook, board);
    }
  }

  board.HistoryCount++;
  board.KeyHistory[board.HistoryCount] = board.Key;
}

u64 KeyAfterMove(const TBoard& board, Move m) {
  const int side = board.SideToMove;
  const int up = side == White ? 8 : -8;
  const int enemy = side == White ? -1 : 1;
  const int from = MoveFrom(m), to = MoveTo(m);
  const int piece = board.Squares[from];
  u64 key = board.Key ^ SideKey;
  const int rights = board.Castling & board.RightsKept[from] & board.RightsKept[to];
  if (rights != board.Castling) key ^= ZobristCastle[board.Castling] ^ ZobristCastle[rights];
  if (board.EpSquare >= 0) key ^= ZobristPiece[0][board.EpSquare];
  if ((piece == Pawn || piece == -Pawn) && to - from == 2 * up) {
    const int passed = from + up;
    if (PawnAttacks[side][passed] & board.PieceBB[enemy]) key ^= ZobristPiece[0][passed];
  }
  if (IsCapture(m)) {
    const int captured = board.Squares[to];
    key ^= captured != 0 ? ZobristPiece[captured][to] : ZobristPiece[enemy][to - up];
  }
  const int promo = MovePromo(m);
  key ^= ZobristPiece[piece][from] ^ ZobristPiece[promo != 0 ? -enemy * promo : piece][to];
  if (piece == King || piece == -King) {
    const int rook = -enemy * Rook;
    if (board.Squares[to] == rook) {
      // Castling onto the rook: the king lands on its own destination, not
      // on the rook's square.
      const int wing = to > from ? 0 : 1;
      key ^= ZobristPiece[piece][to] ^ ZobristPiece[piece][CastleKingTo(side, wing)] ^ ZobristPiece[rook][to] ^
             ZobristPiece[rook][CastleRookTo(side, wing)];
    } else if (from - to == 2 || to - from == 2) {
      const TRookJump jump = CastlingRook(to);
      key ^= ZobristPiece[rook][jump.From] ^ ZobristPiece[rook][jump.To];
    }
  }
  return key;
}

void UnmakeMove(int side, TBoard& board, const TUndo& undo) {
  const int sign = side == White ? 1 : -1;
  board.HistoryCount--;
  if (undo.Castled) {
    if (undo.KingTookRook) {
      const int wing = undo.To > undo.From ? 0 : 1;
      CastleOntoRook<false>(side, CastleKingTo(side, wing), undo.From, CastleRookTo(side, wing), undo.To, board);
    } else {
      const TRookJump rook = CastlingRook(undo.To);
      Relocate<false>(side, rook.To, rook.From, sign * Rook, board);
      Relocate<false>(side, undo.To, undo.From, undo.Piece, board);
    }
  } else if (undo.Promo != 0) {
    board.PieceCount[side]--;
    Remove<false>(side, undo.To, sign * undo.Promo, board);
    Add<false>(side, undo.From, undo.Piece, board);
  } else {
    Relocate<false>(side, undo.To, undo.From, undo.Piece, board);
  }
  if (undo.Captured != 0) {
    if (undo.Captured != Pawn && undo.Captured != -Pawn) board.PieceCount[side ^ 1]++;
    Add<false>(side ^ 1, undo.CapSq, undo.Captured, board);
  }
  board.SideToMove = side;
  board.Rule50 = undo.SavedRule50;
  board.Castling = undo.SavedCastling;
  board.EpSquare = undo.SavedEpSquare;
  board.InCheck = undo.SavedInCheck;
  board.Key = undo.SavedKey;
  board.PawnKey = undo.SavedPawnKey;
  board.MatKey = undo.SavedMatKey;
}
