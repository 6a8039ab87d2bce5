// The position record: emptying it, placing pieces, and set-up from FEN.
#include "board/board.h"

#include "board/attacks.h"
#include "board/keys.h"
#include "board/move.h"
#include "core/tables.h"

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

// The castling tables of king and rooks on e1, a1, h1, e8, a8 and h8.
void SetStandardCastling(TBoard& board) {
  for (int side = 0; side < 2; side++) {
    const int base = side == White ? 0 : 56;
    board.CastleRookSq[side][0] = base + 7;
    board.CastleRookSq[side][1] = base;
    board.CastleMoves[side][0] = MakeMoveWord(base + 4, base + 6);
    board.CastleMoves[side][1] = MakeMoveWord(base + 4, base + 2);
    board.CastlePath[side][0] = Bitboard(0x60) << base;       // f1, g1
    board.CastlePath[side][1] = Bitboard(0x0E) << base;       // b1, c1, d1
    board.CastleKingPath[side][0] = Bitboard(0x60) << base;   // f1, g1
    board.CastleKingPath[side][1] = Bitboard(0x0C) << base;   // d1, c1
  }
  for (int s = 0; s < 64; s++) board.RightsKept[s] = u8(CastleMask[s]);
  board.Chess960 = false;
}

}  // namespace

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
  SetStandardCastling(board);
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
  SetRotated(board, RotatedOf(sq));
  board.Squares[sq] = piece;
}

namespace {

// What a FEN text says, read completely before the board is touched so that
// a refused text leaves the previous position (and its key history) intact.
struct TSetup {
  i32 Squares[64];
  i32 SideToMove;
  bool Outermost[2][2];  // K, Q, k, q: the outermost rook of that wing castles
  u8 RookFiles[2];       // files named by X-FEN or Shredder-FEN letters, bit f for file f
  i32 EpSquare;
  i32 Rule50;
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

// Reads the placement: eight ranks from the eighth down, split by '/', each
// of exactly eight squares given by piece letters and the digits 1 to 8.
// False for anything else.
bool ReadPlacement(const std::string& word, TSetup& setup) {
  int rank = 7, file = 0;
  for (const char c : word) {
    if (c == '/') {
      if (file != 8 || rank == 0) return false;
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return false;
    } else if (const int piece = PieceFromLetter(c); piece != 0 && file < 8) {
      setup.Squares[8 * rank + file++] = piece;
    } else {
      return false;
    }
  }
  return rank == 0 && file == 8;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The word of text that starts at or after `at`: [begin, end).
void NextWord(const std::string& text, size_t at, size_t& begin, size_t& end) {
  begin = at;
  while (begin < text.size() && IsBlank(text[begin])) begin++;
  end = begin;
  while (end < text.size() && !IsBlank(text[end])) end++;
}

// The letters KQkq count wherever they stand before the half-move clock;
// the rook-file letters of X-FEN and Shredder-FEN (A-H for white, a-h for
// black) only in the castling field, the first word after the side letter,
// so that nothing else a text carries is taken for a right.
void ReadStateFields(const std::string& text, size_t from, TSetup& setup) {
  size_t fieldStart = from;
  while (fieldStart < text.size() && text[fieldStart] == ' ') fieldStart++;
  size_t fieldEnd = fieldStart;
  while (fieldEnd < text.size() && text[fieldEnd] != ' ') fieldEnd++;
  for (size_t at = from; at < text.size(); at++) {
    const char c = text[at];
    if (IsDigit(c)) {
      int value = 0;
      for (size_t k = at; k < text.size() && k < at + 3 && IsDigit(text[k]); k++) value = 10 * value + (text[k] - '0');
      setup.Rule50 = value;
      return;
    }
    const bool inField = at >= fieldStart && at < fieldEnd;
    if (c == 'K') setup.Outermost[White][0] = true;
    if (c == 'Q') setup.Outermost[White][1] = true;
    if (c == 'k') setup.Outermost[Black][0] = true;
    if (c == 'q') setup.Outermost[Black][1] = true;
    if (c >= 'A' && c <= 'H' && inField) setup.RookFiles[White] |= u8(1 << (c - 'A'));
    if (c >= 'a' && c <= 'h') {
      const int sq = at + 1 < text.size() ? SquareFromText(text.substr(at, 2)) : -1;
      if (sq >= 0) {
        setup.EpSquare = sq;
        at++;
      } else if (inField) {
        setup.RookFiles[Black] |= u8(1 << (c - 'a'));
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

// Why the engine cannot search the set-up, or empty when it can. The kind
// bound keeps every count inside the material keys, promotions included.
std::string SetupFault(const TSetup& setup) {
  static const char* const SideName[2] = {"white", "black"};
  static const char* const KindName[6] = {"", "pawns", "knights", "bishops", "rooks", "queens"};
  for (int side = 0; side < 2; side++) {
    const int sign = side == White ? 1 : -1;
    const int kings = PieceCountOf(setup, sign * King);
    if (kings != 1) return std::string(SideName[side]) + " has " + std::to_string(kings) + " kings, not one";
  }
  for (int f = 0; f < 8; f++) {
    if (setup.Squares[f] == Pawn || setup.Squares[f] == -Pawn ||
        setup.Squares[56 + f] == Pawn || setup.Squares[56 + f] == -Pawn)
      return "a pawn stands on the first or the last rank";
  }
  for (int side = 0; side < 2; side++) {
    const int sign = side == White ? 1 : -1;
    for (int piece = Pawn; piece <= Queen; piece++) {
      const int n = PieceCountOf(setup, sign * piece);
      if (n > MaxSetupKind)
        return std::string(SideName[side]) + " has " + std::to_string(n) + " " + KindName[piece] + ", more than " +
               std::to_string(MaxSetupKind) + " of one kind";
    }
  }
  const int waiting = setup.SideToMove ^ 1;
  const int waitingKing = SquareOf(setup, waiting == White ? King : -King);
  if (SetupAttacks(setup, setup.SideToMove, waitingKing))
    return std::string("the side not to move (") + SideName[waiting] + ") is in check";
  return std::string();
}

// The rook square of each right the text claims, -1 where it claims none or
// the placement contradicts it: the king must stand on its first rank and
// the rook on the same rank on that wing's side of it, the outermost one for
// a standard letter or on the named file. When several rooks answer for one
// wing, the outermost castles.
void PlausibleCastling(const TSetup& setup, int rookSq[2][2]) {
  for (int side = 0; side < 2; side++) {
    const int sign = side == White ? 1 : -1;
    const int base = side == White ? 0 : 56;
    rookSq[side][0] = rookSq[side][1] = -1;
    const int king = SquareOf(setup, sign * King);
    if (king < base || king > base + 7) continue;
    for (int f = 0; f < 8; f++) {
      if (setup.Squares[base + f] != sign * Rook || f == FileOfSq(king)) continue;
      const int wing = f > FileOfSq(king) ? 0 : 1;
      bool outermost = true;
      for (int g = wing == 0 ? f + 1 : 0; g < (wing == 0 ? 8 : f); g++)
        if (setup.Squares[base + g] == sign * Rook) outermost = false;
      const bool named = (setup.RookFiles[side] >> f) & 1;
      if (!named && !(outermost && setup.Outermost[side][wing])) continue;
      // Files are walked from a to h: the first rook of the long wing and
      // the last of the short wing stand furthest out.
      if (wing == 0 || rookSq[side][1] < 0) rookSq[side][wing] = base + f;
    }
  }
}

// The castling tables for the rights found, each written the standard way
// when king and rook stand on the e-file and the corner and the protocol
// does not ask for king takes rook.
void SetCastling(const int rookSq[2][2], bool kingTakesRook, TBoard& board) {
  int rights = 0;
  for (int side = 0; side < 2; side++) {
    const int king = board.KingSq[side];
    for (int wing = 0; wing < 2; wing++) {
      const int rook = rookSq[side][wing];
      if (rook < 0) continue;
      rights |= 1 << (2 * side + wing);
      const int kingTo = CastleKingTo(side, wing), rookTo = CastleRookTo(side, wing);
      const bool standard = FileOfSq(king) == 4 && FileOfSq(rook) == (wing == 0 ? 7 : 0);
      if (standard && !kingTakesRook) continue;  // the standard tables serve
      board.Chess960 = true;
      board.CastleRookSq[side][wing] = rook;
      board.CastleMoves[side][wing] = MakeMoveWord(king, rook);
      board.CastleKingPath[side][wing] = Between[king][kingTo] | SetMask[kingTo];
      board.CastlePath[side][wing] =
          (Between[king][kingTo] | SetMask[kingTo] | Between[rook][rookTo] | SetMask[rookTo]) & ClearMask[king] &
          ClearMask[rook];
    }
  }
  board.Castling = rights;
  if (!board.Chess960) return;
  // A right is lost when its king or its rook leaves its square or a piece
  // arrives there (the rook is taken).
  for (int s = 0; s < 64; s++) board.RightsKept[s] = 255;
  for (int side = 0; side < 2; side++) {
    const int sideRights = rights & (3 << (2 * side));
    if (sideRights == 0) continue;
    board.RightsKept[board.KingSq[side]] &= u8(~sideRights);
    for (int wing = 0; wing < 2; wing++)
      if (rookSq[side][wing] >= 0) board.RightsKept[rookSq[side][wing]] &= u8(~(1 << (2 * side + wing)));
  }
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

void ApplySetup(const TSetup& setup, bool kingTakesRook, TBoard& board) {
  ClearBoard(board);
  board.SideToMove = setup.SideToMove;
  for (int s = 0; s < 64; s++) {
    const int piece = setup.Squares[s];
    if (piece != 0) PutPiece(piece > 0 ? White : Black, piece, s, board);
  }
  board.Rule50 = setup.Rule50;
  int rookSq[2][2];
  PlausibleCastling(setup, rookSq);
  SetCastling(rookSq, kingTakesRook, board);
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

bool SetPosition(const std::string& fen, TBoard& board, bool kingTakesRook, std::string* refusal) {
  const std::string text = fen.size() < 10 ? std::string(StartFen) : fen;
  auto refuse = [refusal](const std::string& why) {
    if (refusal != nullptr) *refusal = why;
    return false;
  };
  TSetup setup{};
  setup.EpSquare = -1;
  size_t begin, end;
  NextWord(text, 0, begin, end);
  if (!ReadPlacement(text.substr(begin, end - begin), setup))
    return refuse("the placement is not eight ranks of eight squares");
  NextWord(text, end, begin, end);
  const std::string side = text.substr(begin, end - begin);
  if (side != "w" && side != "b") return refuse("the side to move is not w or b");
  setup.SideToMove = side == "w" ? White : Black;
  ReadStateFields(text, end, setup);
  if (const std::string fault = SetupFault(setup); !fault.empty()) return refuse(fault);
  ApplySetup(setup, kingTakesRook, board);
  return true;
}
