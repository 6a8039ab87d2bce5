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

// sq in the occupancy of its side and of all pieces, in every layout kept.
// Only the castlings written as king takes rook toggle single squares.
inline void ToggleOccupancy(int side, int sq, TBoard& board) {
  board.Occupied[side] ^= SetMask[sq];
  ToggleOccupied(board, sq);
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

// The three keys while a move is made: held in registers and written to the
// board once, not after every piece that changes.
struct TKeys {
  u64 Key, PawnKey;
  u32 MatKey;
};
[[gnu::always_inline]] inline TKeys KeysOf(const TBoard& board) { return {board.Key, board.PawnKey, board.MatKey}; }
[[gnu::always_inline]] inline void StoreKeys(const TKeys& keys, TBoard& board) {
  board.Key = keys.Key;
  board.PawnKey = keys.PawnKey;
  board.MatKey = keys.MatKey;
}

// The piece operations on the board's sets and mailbox, and their key
// updates apart: making a move updates the keys, unmaking copies them back
// from the undo record. They are inlined wherever they are used: each is a
// few bit operations, cheaper than the call, and runs several times for
// every move made.
[[gnu::always_inline]] inline void Remove(int side, int sq, int piece, TBoard& board) {
  // The square holds the piece: its rotated bits are set, and toggling
  // them off needs no complement masks.
  const Bitboard keep = ClearMask[sq];
  const TRotated rotated = RotatedOf(sq);
  board.Squares[sq] = 0;
  board.PieceBB[piece] &= keep;
  board.Occupied[side] &= keep;
  board.Occupied[2] &= keep;
  ToggleRotated(board, rotated);
}

[[gnu::always_inline]] inline void Add(int side, int sq, int piece, TBoard& board) {
  const Bitboard bit = SetMask[sq];
  const TRotated rotated = RotatedOf(sq);
  board.Squares[sq] = piece;
  board.PieceBB[piece] |= bit;
  board.Occupied[side] |= bit;
  board.Occupied[2] |= bit;
  SetRotated(board, rotated);
}

// The two squares' bits are gathered per layout first, so that each set is
// written once.
[[gnu::always_inline]] inline void Relocate(int side, int from, int to, int piece, TBoard& board) {
  const Bitboard both = SetMask[from] | SetMask[to];
  const TRotated rotated = RotatedOf(from) | RotatedOf(to);
  board.Squares[from] = 0;
  board.Squares[to] = piece;
  board.Occupied[side] ^= both;
  board.Occupied[2] ^= both;
  ToggleRotated(board, rotated);
  if (piece == King || piece == -King)
    board.KingSq[side] = to;
  else
    board.PieceBB[piece] ^= both;
}

// The key changes of the three operations, each called after its operation
// (the material count is read from the changed set).
[[gnu::always_inline]] inline void RemoveKeys(int side, int sq, int piece, const TBoard& board, TKeys& keys) {
  keys.Key ^= ZobristPiece[piece][sq];
  if (piece == Pawn || piece == -Pawn) keys.PawnKey ^= ZobristPawn[side][sq];
  const int n = PopCount(board.PieceBB[piece]);
  keys.MatKey ^= ZobristMat[piece][n + 1] ^ ZobristMat[piece][n];
}

[[gnu::always_inline]] inline void AddKeys(int side, int sq, int piece, const TBoard& board, TKeys& keys) {
  keys.Key ^= ZobristPiece[piece][sq];
  if (piece == Pawn || piece == -Pawn) keys.PawnKey ^= ZobristPawn[side][sq];
  const int n = PopCount(board.PieceBB[piece]);
  keys.MatKey ^= ZobristMat[piece][n] ^ ZobristMat[piece][n - 1];
}

[[gnu::always_inline]] inline void RelocateKeys(int side, int from, int to, int piece, TKeys& keys) {
  keys.Key ^= ZobristPiece[piece][from] ^ ZobristPiece[piece][to];
  if (piece == Pawn || piece == -Pawn) keys.PawnKey ^= ZobristPawn[side][from] ^ ZobristPawn[side][to];
}

// Castling written as the king taking its own rook: king and rook go to
// their destinations, any of the four squares possibly the same, so both
// are lifted before either is put down.
[[gnu::always_inline]] inline void CastleOntoRook(int side, int kingFrom, int kingTo, int rookFrom, int rookTo,
                                                  TBoard& board) {
  const int rook = side == White ? Rook : -Rook;
  board.Squares[kingFrom] = 0;
  board.Squares[rookFrom] = 0;
  ToggleOccupancy(side, kingFrom, board);
  ToggleOccupancy(side, rookFrom, board);
  ToggleOccupancy(side, kingTo, board);
  ToggleOccupancy(side, rookTo, board);
  board.Squares[kingTo] = side == White ? King : -King;
  board.Squares[rookTo] = rook;
  board.KingSq[side] = kingTo;
  board.PieceBB[rook] ^= SetMask[rookFrom] ^ SetMask[rookTo];
}

// The king's move of MakeMove: a step, a capture or a castling, which changes
// only the position key of the three. Out of the common path, which moves
// every other piece, so that the castling's constants are not worked out for
// every move.
template <int Us>
[[gnu::noinline]] u64 MakeKingMove(int from, int to, TBoard& board, TUndo& undo, u64 key) {
  constexpr int OwnKing = Us == White ? King : -King;
  constexpr int OwnRook = Us == White ? Rook : -Rook;
  if (undo.Captured == OwnRook) {
    // The king onto its own rook: castling, never a capture.
    undo.Captured = 0;
    undo.Castled = true;
    undo.KingTookRook = true;
    const int wing = to > from ? 0 : 1;
    const int kingTo = CastleKingTo(Us, wing), rookTo = CastleRookTo(Us, wing);
    CastleOntoRook(Us, from, kingTo, to, rookTo, board);
    return key ^ ZobristPiece[OwnKing][from] ^ ZobristPiece[OwnKing][kingTo] ^ ZobristPiece[OwnRook][to] ^
           ZobristPiece[OwnRook][rookTo];
  }
  Relocate(Us, from, to, OwnKing, board);
  key ^= ZobristPiece[OwnKing][from] ^ ZobristPiece[OwnKing][to];
  if (from - to == 2 || to - from == 2) {
    undo.Castled = true;
    const TRookJump rook = CastlingRook(to);
    Relocate(Us, rook.From, rook.To, OwnRook, board);
    key ^= ZobristPiece[OwnRook][rook.From] ^ ZobristPiece[OwnRook][rook.To];
  }
  return key;
}

template <int Us>
inline void MakeMoveFor(Move m, TBoard& board, TUndo& undo) {
  constexpr int Them = Us ^ 1;
  constexpr int Up = Us == White ? 8 : -8;
  constexpr int EnemyPawn = Us == White ? -Pawn : Pawn;  // also the sign of the opponent's pieces
  constexpr int OwnSign = -EnemyPawn;
  const int from = MoveFrom(m), to = MoveTo(m), promo = MovePromo(m);
  const int piece = board.Squares[from], target = board.Squares[to];
  undo.From = from;
  undo.To = to;
  undo.Piece = piece;
  undo.Promo = promo;
  undo.Captured = target;
  undo.Castled = false;
  undo.KingTookRook = false;

  TKeys keys = KeysOf(board);
  board.Rule50++;
  board.SideToMove ^= 1;
  keys.Key ^= SideKey;

  const int rights = board.Castling & board.RightsKept[from] & board.RightsKept[to];
  if (rights != board.Castling) {
    keys.Key ^= ZobristCastle[board.Castling] ^ ZobristCastle[rights];
    board.Castling = rights;
  }
  if (board.EpSquare >= 0) {
    keys.Key ^= ZobristPiece[0][board.EpSquare];
    board.EpSquare = -1;
  }

  if (piece == Pawn || piece == -Pawn) {
    board.Rule50 = 0;
    // Record the passed-over square only when an enemy pawn can take there,
    // so that equal positions get equal keys.
    if (to - from == 2 * Up) {
      const int passed = from + Up;
      if (PawnAttacks[Us][passed] & board.PieceBB[EnemyPawn]) {
        board.EpSquare = passed;
        keys.Key ^= ZobristPiece[0][passed];
      }
    }
  }

  if (IsCapture(m)) {
    board.Rule50 = 0;
    int capSq = to, captured = target;
    if (captured == 0) {
      capSq = to - Up;
      captured = EnemyPawn;
    }
    undo.CapSq = capSq;
    undo.Captured = captured;
    if (EnemyPawn * captured > 1) board.PieceCount[Them]--;
    Remove(Them, capSq, captured, board);
    RemoveKeys(Them, capSq, captured, board, keys);
  }

  if (promo != 0) {
    const int promoted = OwnSign * promo;
    board.PieceCount[Us]++;
    Remove(Us, from, piece, board);
    RemoveKeys(Us, from, piece, board, keys);
    Add(Us, to, promoted, board);
    AddKeys(Us, to, promoted, board, keys);
  } else if (piece != King && piece != -King) {
    Relocate(Us, from, to, piece, board);
    RelocateKeys(Us, from, to, piece, keys);
  } else {
    keys.Key = MakeKingMove<Us>(from, to, board, undo, keys.Key);
  }

  StoreKeys(keys, board);
  board.HistoryCount++;
  board.KeyHistory[board.HistoryCount] = keys.Key;
}

// The king's part of KeyAfterMove, for the same reason out of the common path.
template <int Us>
[[gnu::noinline]] u64 KingMoveKey(const TBoard& board, int from, int to, u64 key) {
  constexpr int OwnKing = Us == White ? King : -King;
  constexpr int OwnRook = Us == White ? Rook : -Rook;
  if (board.Squares[to] == OwnRook) {
    // Castling onto the rook: the king lands on its own destination, not
    // on the rook's square.
    const int wing = to > from ? 0 : 1;
    return key ^ ZobristPiece[OwnKing][to] ^ ZobristPiece[OwnKing][CastleKingTo(Us, wing)] ^
           ZobristPiece[OwnRook][to] ^ ZobristPiece[OwnRook][CastleRookTo(Us, wing)];
  }
  if (from - to == 2 || to - from == 2) {
    const TRookJump jump = CastlingRook(to);
    return key ^ ZobristPiece[OwnRook][jump.From] ^ ZobristPiece[OwnRook][jump.To];
  }
  return key;
}

template <int Us>
inline u64 KeyAfterMoveFor(const TBoard& board, Move m) {
  constexpr int Up = Us == White ? 8 : -8;
  constexpr int EnemyPawn = Us == White ? -Pawn : Pawn;
  constexpr int OwnSign = -EnemyPawn;
  const int from = MoveFrom(m), to = MoveTo(m);
  const int piece = board.Squares[from];
  u64 key = board.Key ^ SideKey;
  const int rights = board.Castling & board.RightsKept[from] & board.RightsKept[to];
  if (rights != board.Castling) key ^= ZobristCastle[board.Castling] ^ ZobristCastle[rights];
  if (board.EpSquare >= 0) key ^= ZobristPiece[0][board.EpSquare];
  if ((piece == Pawn || piece == -Pawn) && to - from == 2 * Up) {
    const int passed = from + Up;
    if (PawnAttacks[Us][passed] & board.PieceBB[EnemyPawn]) key ^= ZobristPiece[0][passed];
  }
  if (IsCapture(m)) {
    const int captured = board.Squares[to];
    key ^= captured != 0 ? ZobristPiece[captured][to] : ZobristPiece[EnemyPawn][to - Up];
  }
  const int promo = MovePromo(m);
  key ^= ZobristPiece[piece][from] ^ ZobristPiece[promo != 0 ? OwnSign * promo : piece][to];
  if (piece == King || piece == -King) key = KingMoveKey<Us>(board, from, to, key);
  return key;
}

template <int Us>
[[gnu::noinline]] void UnmakeCastling(TBoard& board, const TUndo& undo) {
  if (undo.KingTookRook) {
    const int wing = undo.To > undo.From ? 0 : 1;
    CastleOntoRook(Us, CastleKingTo(Us, wing), undo.From, CastleRookTo(Us, wing), undo.To, board);
  } else {
    const TRookJump rook = CastlingRook(undo.To);
    Relocate(Us, rook.To, rook.From, Us == White ? Rook : -Rook, board);
    Relocate(Us, undo.To, undo.From, undo.Piece, board);
  }
}

template <int Us>
inline void UnmakeMoveFor(TBoard& board, const TUndo& undo) {
  constexpr int Them = Us ^ 1;
  constexpr int OwnSign = Us == White ? 1 : -1;
  board.HistoryCount--;
  if (undo.Castled) {
    UnmakeCastling<Us>(board, undo);
  } else if (undo.Promo != 0) {
    board.PieceCount[Us]--;
    Remove(Us, undo.To, OwnSign * undo.Promo, board);
    Add(Us, undo.From, undo.Piece, board);
  } else {
    Relocate(Us, undo.To, undo.From, undo.Piece, board);
  }
  if (undo.Captured != 0) {
    if (undo.Captured != Pawn && undo.Captured != -Pawn) board.PieceCount[Them]++;
    Add(Them, undo.CapSq, undo.Captured, board);
  }
  board.SideToMove = Us;
  board.Rule50 = undo.SavedRule50;
  board.Castling = undo.SavedCastling;
  board.EpSquare = undo.SavedEpSquare;
  board.InCheck = undo.SavedInCheck;
  board.Key = undo.SavedKey;
  board.PawnKey = undo.SavedPawnKey;
  board.MatKey = undo.SavedMatKey;
}

}  // namespace

void RemovePiece(int side, int sq, int piece, TBoard& board, bool keys) {
  Remove(side, sq, piece, board);
  if (!keys) return;
  TKeys k = KeysOf(board);
  RemoveKeys(side, sq, piece, board, k);
  StoreKeys(k, board);
}

void AddPiece(int side, int sq, int piece, TBoard& board, bool keys) {
  Add(side, sq, piece, board);
  if (!keys) return;
  TKeys k = KeysOf(board);
  AddKeys(side, sq, piece, board, k);
  StoreKeys(k, board);
}

void MovePiece(int side, int from, int to, int piece, TBoard& board, bool keys) {
  Relocate(side, from, to, piece, board);
  if (!keys) return;
  TKeys k = KeysOf(board);
  RelocateKeys(side, from, to, piece, k);
  StoreKeys(k, board);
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

// Written once per side, so that the side's constants (its pawn step, the
// codes of its pieces and the enemy's) are known when the code is compiled.
void MakeMove(int side, Move m, TBoard& board, TUndo& undo) {
  if (side == White)
    MakeMoveFor<White>(m, board, undo);
  else
    MakeMoveFor<Black>(m, board, undo);
}

u64 KeyAfterMove(const TBoard& board, Move m) {
  return board.SideToMove == White ? KeyAfterMoveFor<White>(board, m) : KeyAfterMoveFor<Black>(board, m);
}

void UnmakeMove(int side, TBoard& board, const TUndo& undo) {
  if (side == White)
    UnmakeMoveFor<White>(board, undo);
  else
    UnmakeMoveFor<Black>(board, undo);
}
