// King shelter, storm and attack values.
#include "eval/safety.h"

#include "eval/colour.h"
#include "eval/pawn.h"

const i32 KingAttackScale[17] = {0, 1, 4, 9, 16, 25, 36, 49, 64, 64, 64, 64, 64, 64, 64, 64, 64};

namespace {

// Indexed 1..8 (entry 0 unused). Shelter: the relative rank of the king
// side's rearmost pawn on the file, 1 for none. Storm: the relative rank,
// from the storming side, of the enemy pawn nearest the king, 1 for none.
constexpr i32 ShelterKingFile[9] = {0, 55, 0, 15, 40, 50, 55, 55, 55};
constexpr i32 ShelterCentreFile[9] = {0, 35, 0, 10, 20, 25, 30, 30, 30};
constexpr i32 ShelterEdgeFile[9] = {0, 30, 0, 5, 15, 20, 25, 25, 25};
constexpr i32 StormKingFile[9] = {0, 10, 0, 0, 10, 20, 50, 35, 0};
constexpr i32 StormCentreFile[9] = {0, 10, 0, 0, 10, 20, 50, 35, 0};
constexpr i32 StormEdgeFile[9] = {0, 5, 0, 0, 5, 15, 35, 25, 0};

// The rearmost own pawn and the most advanced enemy pawn of a file are both
// the pawn nearest to Us's back rank.
template <int Us>
int NearestToHome(Bitboard set) {
  return Us == White ? LowestBit(set) : HighestBit(set);
}

template <int Us>
i32 ShelterOnFile(Bitboard ownPawns, int file, const i32 (&table)[9]) {
  const Bitboard on = ownPawns & FileBB[file - 1];
  return table[on ? RelativeRank<Us>(NearestToHome<Us>(on)) : 1];
}

template <int Us>
i32 StormOnFile(Bitboard ownPawns, Bitboard enemyPawns, int file, const i32 (&table)[9]) {
  constexpr int Them = Us ^ 1;
  const Bitboard on = enemyPawns & FileBB[file - 1];
  if (!on) return table[1];
  const int x = NearestToHome<Us>(on);
  const i32 v = table[RelativeRank<Them>(x)];
  // A stormer already rammed by our pawn opens no file: half the danger.
  return (ownPawns & SquareBit(x - Forward<Us>)) ? v / 2 : v;
}

template <int Us>
i32 Shelter(const TBoard& board, int kf, int edge, int centre) {
  constexpr int Them = Us ^ 1;
  const Bitboard own = board.PieceBB[PieceOf<Us>(Pawn)];
  const Bitboard enemy = board.PieceBB[PieceOf<Them>(Pawn)];
  i32 v = ShelterOnFile<Us>(own, kf, ShelterKingFile) + ShelterOnFile<Us>(own, centre, ShelterCentreFile) +
          ShelterOnFile<Us>(own, edge, ShelterEdgeFile);
  // An intact wall of unmoved pawns still leaves a small risk.
  if (v == 0) v = 10;
  v += StormOnFile<Us>(own, enemy, kf, StormKingFile) + StormOnFile<Us>(own, enemy, centre, StormCentreFile) +
       StormOnFile<Us>(own, enemy, edge, StormEdgeFile);
  return v;
}

inline i32 Smaller(i32 a, i32 b) { return a < b ? a : b; }

// Castling bits: king side and queen side of each colour.
template <int Us>
constexpr i32 ShortCastle = Us == White ? 1 : 4;
template <int Us>
constexpr i32 LongCastle = Us == White ? 2 : 8;

template <int Us>
i32 KingShelter(const TBoard& board, int kingSq, i32 p) {
  TPawnHash& entry = PawnTable[p];
  int kf = FileOfSq(kingSq) + 1;
  if (kf == 1) kf = 2;  // a king in the corner is sheltered by the same three files
  if (kf == 8) kf = 7;
  const i32 castle = board.Castling & (ShortCastle<Us> | LongCastle<Us>);
  u8& cachedFile = Us == White ? entry.wking : entry.bking;
  u8& cachedCastle = Us == White ? entry.wcastle : entry.bcastle;
  int16_t& cachedValue = Us == White ? entry.wsafety : entry.bsafety;
  if (cachedFile == kf && cachedCastle == castle) return cachedValue;

  i32 v;
  if (kf < 5) {
    v = Shelter<Us>(board, kf, kf - 1, kf + 1);
  } else {
    // A king on the king side may still castle into a better shelter; the
    // extra 10 is the price of the moves it takes.
    v = Shelter<Us>(board, kf, kf + 1, kf - 1);
    if (castle & ShortCastle<Us>) v = Smaller(v, Shelter<Us>(board, 7, 8, 6) + 10);
    if (castle & LongCastle<Us>) v = Smaller(v, Shelter<Us>(board, 2, 1, 3) + 10);
  }
  cachedFile = u8(kf);
  cachedValue = int16_t(v);
  cachedCastle = u8(castle);
  return v;
}

}  // namespace

Bitboard KingZone(int kingSq) { return KingAttacks[kingSq] | SquareBit(kingSq); }
Bitboard KingZoneWideWhite(int kingSq) {
  const Bitboard zone = KingZone(kingSq);
  return zone | zone << 8;
}
Bitboard KingZoneWideBlack(int kingSq) {
  const Bitboard zone = KingZone(kingSq);
  return zone | zone >> 8;
}

i32 ShelterWhite(const TBoard& board, int kf, int edge, int centre) { return Shelter<White>(board, kf, edge, centre); }
i32 ShelterBlack(const TBoard& board, int kf, int edge, int centre) { return Shelter<Black>(board, kf, edge, centre); }
i32 KingShelterWhite(const TBoard& board, int kingSq, i32 p) { return KingShelter<White>(board, kingSq, p); }
i32 KingShelterBlack(const TBoard& board, int kingSq, i32 p) { return KingShelter<Black>(board, kingSq, p); }

i32 KingAttackValue(i32 weight, i32 attackers, bool hasQueen, i32 minorsAndRooks, i32 enemyShelter) {
  i32 v = weight * AttackScaleFor(attackers) / 8;
  // Without a queen an attack needs the rest of the army.
  if (!hasQueen) v = v * minorsAndRooks / 8;
  return v + enemyShelter;
}
