// The position record: emptying it, placing pieces, and set-up from FEN.
#include "board/board.h"

#include "board/attacks.h"
#include "board/keys.h"
#include "board/move.h"
#include "core/tables.h"

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

void ClearBoard(TBoard& board) {
  board.SideToMove = -1;
  board.KingSq[White] = board.KingSq[Black] = -1;
  for (int p = -5; p <= 5; p++) board.PieceBB[p] = 0;
  for (Bitboard& occ : board.Occupied) occ = 0;
  for (i32& sq : board.Squares) sq = 0;
  board.Rule50 = 0;
  board.HistoryCount = 0;
  board.Castling = 0;
  board.EpSquare = -1;
  board.InCheck = false;
  board.Key = 0;
  board.PawnKey = 0;
  board.MatKey = 0;
  board.PieceCount[White] = board.PieceCount[Black] = 0;
}

void PutPiece(int side, int piece, int sq, TBoard& board) {
  if (piece == King)
    board.KingSq[White] = sq;
  else if (piece == -King)
    board.KingSq[Black] = sq;
  else
    board.PieceBB[piece] |= SetMask[sq];
  board.Occupied[side] |= SetMask[sq];
  board.Occupied[2] |= SetMask[sq];
  board.Occupied[3] |= SetMask90[sq];
  board.Occupied[4] |= SetMaskA8H1[sq];
  board.Occupied[5] |= SetMaskA1H8[sq];
  board.Squares[sq] = piece;
}

namespace {

// What a FEN text says, read completely before the board is touched so that
// a refused text leaves the previous position (and its key history) intact.
struct TSetup {
  i32 Squares[64];
  i32 SideToMove;
  i32 Castling;
  i32 EpSquare;
  i32 Rule50;
  bool Broken;  // a piece fell off the board or onto an occupied square
};

int PieceFromLetter(char c) {
  switch (c) {
    case 'P': return Pawn;
    case 'N': return Knight;
    case 'B': return Bishop;
    case 'R': return Rook;
    case 'Q': return Queen;
    case 'K': return King;
    case 'p': return -Pawn;
    case 'n': return -Knight;
    case 'b': return -Bishop;
    case 'r': return -Rook;
    case 'q': return -Queen;
    case 'k': return -King;
    default: return 0;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the placement. Returns the index (from 0) of the character where the
// placement was complete, or one past the last character read; the side to
// move is expected two characters further on.
size_t ReadPlacement(const std::string& text, TSetup& setup) {
  int t = 56, row = 8;
  size_t at = 0;
  while (at < text.size() && row != 0) {
    const char c = text[at];
    if (c == ' ') {
      at++;
      continue;
    }
    if (c >= '1' && c <= '8') {
      t += c - '0';
      if (t > 64) t = 64;  // every square past h8 behaves alike; keeps t small
    } else if (c == '/') {
      row--;
      t = row > 0 ? 8 * (row - 1) : 0;
    } else if (const int piece = PieceFromLetter(c); piece != 0) {
      if (t > 63 || setup.Squares[t] != 0)
        setup.Broken = true;
      else
        setup.Squares[t] = piece;
      t++;
    }
    if (t >= 8 && row == 1) return at;
    at++;
  }
  return at;
}

void ReadStateFields(const std::string& text, size_t from, TSetup& setup) {
  for (size_t at = from; at < text.size(); at++) {
    const char c = text[at];
    if (IsDigit(c)) {
      int value = 0;
      for (size_t k = at; k < text.size() && k < at + 3 && IsDigit(text[k]); k++) value = 10 * value + (text[k] - '0');
      setup.Rule50 = value;
      return;
    }
    if (c == 'K') setup.Castling |= 1;
    if (c == 'Q') setup.Castling |= 2;
    if (c == 'k') setup.Castling |= 4;
    if (c == 'q') setup.Castling |= 8;
    if (c >= 'a' && c <= 'h' && at + 1 < text.size()) {
      const int sq = SquareFromText(text.substr(at, 2));
      if (sq >= 0) {
        setup.EpSquare = sq;
        at++;
      }
    }
  }
}

int PieceCountOf(const TSetup& setup, int piece) {
  int n = 0;
  for (int p : setup.Squares) n += p == piece;
  return n;
}

int SquareOf(const TSetup& setup, int piece) {
  for (int s = 0; s < 64; s++)
    if (setup.Squares[s] == piece) return s;
  return -1;
}

// Material a game can reach: at most 8 pawns, and no more pieces beyond the
// initial set than pawns have gone missing to promote.
bool MaterialReachable(const TSetup& setup, int sign) {
  auto excess = [&](int piece, int initial) {
    const int n = PieceCountOf(setup, sign * piece);
    return n > initial ? n - initial : 0;
  };
  const int pawns = PieceCountOf(setup, sign * Pawn);
  const int promoted = excess(Knight, 2) + excess(Bishop, 2) + excess(Rook, 2) + excess(Queen, 1);
  return pawns <= 8 && promoted <= 8 - pawns;
}

// Whether `attacker` attacks sq in the set-up, read from the mailbox alone.
bool SetupAttacks(const TSetup& setup, int attacker, int sq) {
  const int sign = attacker == White ? 1 : -1;
  Bitboard occ = 0;
  for (int s = 0; s < 64; s++)
    if (setup.Squares[s] != 0) occ |= SetMask[s];
  for (int s = 0; s < 64; s++) {
    const int piece = setup.Squares[s] * sign;
    if (piece <= 0) continue;
    const int dir = Direction[sq][s];
    const bool straight = dir == 1 || dir == -1 || dir == 10 || dir == -10;
    const bool diagonal = dir != 0 && !straight;
    const bool clear = (Between[sq][s] & occ) == 0;
    if ((piece == Pawn && (PawnAttacks[attacker][s] & SetMask[sq])) ||
        (piece == Knight && (KnightAttacks[s] & SetMask[sq])) || (piece == King && (KingAttacks[s] & SetMask[sq])) ||
        ((piece == Rook || piece == Queen) && straight && clear) ||
        ((piece == Bishop || piece == Queen) && diagonal && clear))
      return true;
  }
  return false;
}

bool SetupAcceptable(const TSetup& setup) {
  if (setup.Broken) return false;
  if (PieceCountOf(setup, King) != 1 || PieceCountOf(setup, -King) != 1) return false;
  for (int f = 0; f < 8; f++) {
    if (setup.Squares[f] == Pawn || setup.Squares[f] == -Pawn) return false;
    if (setup.Squares[56 + f] == Pawn || setup.Squares[56 + f] == -Pawn) return false;
  }
  if (!MaterialReachable(setup, 1) || !MaterialReachable(setup, -1)) return false;
  const int waiting = setup.SideToMove ^ 1;
  const int waitingKing = SquareOf(setup, waiting == White ? King : -King);
  return !SetupAttacks(setup, setup.SideToMove, waitingKing);
}

// Rights the placement contradicts (king or rook off its square) are dropped.
int PlausibleCastling(const TSetup& setup) {
  const i32* sq = setup.Squares;
  int rights = setup.Castling;
  if (sq[4] != King || sq[7] != Rook) rights &= ~1;
  if (sq[4] != King || sq[0] != Rook) rights &= ~2;
  if (sq[60] != -King || sq[63] != -Rook) rights &= ~4;
  if (sq[60] != -King || sq[56] != -Rook) rights &= ~8;
  return rights;
}

// An en-passant target is kept only where a double step could just have
// passed: on the right rank, empty with an empty start square behind it and
// the enemy pawn in front. Whether a pawn can capture there is not asked.
int PlausibleEpSquare(const TSetup& setup) {
  const int ep = setup.EpSquare;
  if (ep < 0) return -1;
  const i32* sq = setup.Squares;
  if (setup.SideToMove == White)
    return RankOfSq(ep) == 5 && sq[ep] == 0 && sq[ep + 8] == 0 && sq[ep - 8] == -Pawn ? ep : -1;
  return RankOfSq(ep) == 2 && sq[ep] == 0 && sq[ep - 8] == 0 && sq[ep + 8] == Pawn ? ep : -1;
}

void ApplySetup(const TSetup& setup, TBoard& board) {
  ClearBoard(board);
  board.SideToMove = setup.SideToMove;
  for (int s = 0; s < 64; s++) {
    const int piece = setup.Squares[s];
    if (piece != 0) PutPiece(piece > 0 ? White : Black, piece, s, board);
  }
  board.Rule50 = setup.Rule50;
  board.Castling = PlausibleCastling(setup);
  board.EpSquare = PlausibleEpSquare(setup);
  board.InCheck = IsAttacked(board.SideToMove ^ 1, board.KingSq[board.SideToMove], board);
  board.Key = ComputeKey(board);
  board.HistoryCount = 0;
  board.KeyHistory[0] = board.Key;
  board.PawnKey = ComputePawnKey(board);
  board.MatKey = ComputeMatKey(board);
  for (int side = 0; side < 2; side++) {
    const int sign = side == White ? 1 : -1;
    board.PieceCount[side] = PopCount(board.PieceBB[sign * Knight] | board.PieceBB[sign * Bishop] |
                                      board.PieceBB[sign * Rook] | board.PieceBB[sign * Queen]);
  }
}

}  // namespace

bool SetPosition(const std::string& fen, TBoard& board) {
  const std::string text = fen.size() < 10 ? std::string(StartFen) : fen;
  TSetup setup{};
  setup.SideToMove = White;
  setup.EpSquare = -1;
  const size_t stop = ReadPlacement(text, setup);
  const size_t sideAt = stop + 2;
  if (sideAt < text.size() && (text[sideAt] == 'w' || text[sideAt] == 'b')) {
    setup.SideToMove = text[sideAt] == 'w' ? White : Black;
    ReadStateFields(text, sideAt + 1, setup);
  }
  if (!SetupAcceptable(setup)) return false;
  ApplySetup(setup, board);
  return true;
}
