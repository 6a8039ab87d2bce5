// Pawn structure and the pawn hash.
#include "eval/pawn.h"

#include "eval/params.h"
#include "core/tables.h"

constinit thread_local TPawnHash* PawnTable = nullptr;
Bitboard PawnNeighbourhood[64];
Bitboard FilesEast[64];
Bitboard FilesWest[64];
Bitboard TwoFilesWest[64];

namespace {

// How much a pawn on a square obstructs bishops of that square's colour:
// centre pawns block the most diagonals.
// clang-format off
constexpr i32 PawnColourWeight[64] = {
  0, 0, 0, 0, 0, 0, 0, 0,
  1, 1, 2, 2, 2, 2, 1, 1,
  1, 2, 3, 3, 3, 3, 2, 1,
  1, 2, 3, 5, 5, 3, 2, 1,
  1, 2, 3, 5, 5, 3, 2, 1,
  1, 2, 3, 3, 3, 3, 2, 1,
  1, 1, 2, 2, 2, 2, 1, 1,
  0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

// Indexed by the pawn's relative rank 1..8 (entry 0 unused).
constexpr i32 CandidateMid[9] = {0, 0, 0, 0, 5, 10, 20, 0, 0};
constexpr i32 CandidateEnd[9] = {0, 0, 0, 0, 5, 15, 25, 0, 0};
constexpr i32 PassedMid[9] = {0, 0, 0, 0, 10, 20, 40, 60, 0};
constexpr i32 PassedEnd[9] = {0, 0, 5, 5, 10, 25, 50, 80, 0};
constexpr i32 ProtectedPassedMid[9] = {0, 0, 0, 0, 0, 5, 10, 15, 0};
constexpr i32 ProtectedPassedEnd[9] = {0, 0, 0, 0, 0, 10, 15, 25, 0};
constexpr i32 LonePassedMid[9] = {0, 0, 0, 0, 0, 2, 5, 10, 0};
constexpr i32 LonePassedEnd[9] = {0, 0, 0, 0, 0, 5, 10, 20, 0};
constexpr i32 ConnectedPassedMid[9] = {0, 0, 0, 0, 0, 5, 10, 20, 0};
constexpr i32 ConnectedPassedEnd[9] = {0, 0, 0, 0, 0, 10, 15, 30, 0};

inline Bitboard Bit(int s) { return Bitboard(1) << s; }

// Running totals of one structure evaluation, white minus black.
struct TPawnScan {
  i32 mid = 0, end = 0;
  Bitboard passers = 0;
  i32 light[2] = {0, 0}, dark[2] = {0, 0};
};

// Pawn islands: a file with own pawns whose western neighbour has none.
i32 CountIslands(Bitboard pawns) {
  i32 islands = 0;
  bool previous = false;
  for (int f = 0; f < 8; ++f) {
    const bool here = (pawns & FileBB[f]) != 0;
    if (here && !previous) ++islands;
    previous = here;
  }
  return islands;
}

// A pawn that cannot be guarded by a neighbour and whose advance is held
// up. Only pawns count as blockers or guards; pieces are ignored.
template <int Us>
bool IsBackward(int s, Bitboard own, Bitboard enemy, bool contested, bool isolated, bool supported) {
  constexpr int Up = Us == White ? 8 : -8;
  const int rank = RankOfSq(s) + 1;
  const bool roomToFall = Us == White ? rank < 6 : rank > 3;
  if (!contested || isolated || supported || (enemy & PawnAttacks[Us][s]) || !roomToFall ||
      (own & AdjacentBehind[Us][s]))
    return false;
  const Bitboard all = own | enemy;
  const int stop = s + Up;
  if ((all & Bit(stop)) || (enemy & PawnAttacks[Us][stop])) return true;
  if (own & PawnAttacks[Us][s]) return false;
  const int next = s + 2 * Up;
  if ((all & Bit(next)) || (enemy & PawnAttacks[Us][next])) return true;
  return (own & PawnAttacks[Us][stop]) == 0;
}

// Connected passers. The scan runs from a1 upwards for both colours, so the
// passers already seen stand on lower ranks for white but on higher ranks for
// black. White compares q <= r and so scores every pair in the neighbourhood;
// black compares r <= q and so scores only pairs standing side by side. The
// asymmetry is deliberate and kept as it is.
template <int Us>
void ScoreConnected(int s, Bitboard& seen, TPawnScan& scan) {
  Bitboard t = seen & PawnNeighbourhood[s];
  seen |= Bit(s);
  const int r = RankOfSq(s) + 1;
  for (int taken = 0; t && taken < 2; ++taken) {
    if constexpr (Us == White) {
      const int x = HighestBit(t);
      t &= ~Bit(x);
      const int q = RankOfSq(x) + 1;
      if (q <= r) {
        scan.mid += ConnectedPassedMid[r] + ConnectedPassedMid[q];
        scan.end += ConnectedPassedEnd[r] + ConnectedPassedEnd[q];
      }
    } else {
      const int x = LowestBit(t);
      t &= t - 1;
      const int q = RankOfSq(x) + 1;
      if (r <= q) {
        scan.mid -= ConnectedPassedMid[9 - r] + ConnectedPassedMid[9 - q];
        scan.end -= ConnectedPassedEnd[9 - r] + ConnectedPassedEnd[9 - q];
      }
    }
  }
}

template <int Us>
void ScorePawn(int s, Bitboard own, Bitboard enemy, Bitboard& seen, TPawnScan& scan) {
  constexpr int Them = Us ^ 1;
  constexpr int Up = Us == White ? 8 : -8;
  constexpr i32 Sign = Us == White ? 1 : -1;
  const int rel = Us == White ? RankOfSq(s) + 1 : 8 - RankOfSq(s);  // relative rank 1..8
  const int file = FileOfSq(s);                                    // 0 = a
  i32 mid = 0, end = 0;

  // Bishop obstruction: a pawn fixed by an enemy pawn counts twice.
  const i32 weight = PawnColourWeight[s] * ((enemy & Bit(s + Up)) ? 2 : 1);
  if (DarkSquares & Bit(s))
    scan.dark[Us] += weight;
  else
    scan.light[Us] += weight;

  mid += PawnPstMid[Us == White ? s : 63 - s];

  // Gap: an own pawn two files west with the file between empty at and
  // ahead of this pawn's rank.
  if ((own & TwoFilesWest[s]) && !(own & FileBB[file - 1] & ForwardRanks[Us][s - Up])) {
    mid -= 1;
    end -= 2;
  }

  const Bitboard ahead = Us == White ? RayNorth[s] : RaySouth[s];
  const bool doubled = (own & ahead) != 0;
  const bool closed = ((own | enemy) & ahead) != 0;
  const bool contested = (enemy & PassedMask[Us][s]) != 0;
  const bool isolated = (own & AdjacentFiles[s]) == 0;
  const bool supported = (own & SupportMask[Us][s]) != 0;
  const bool backward = IsBackward<Us>(s, own, enemy, contested, isolated, supported);

  if (closed) {
    if (doubled) {
      if (isolated) {
        mid -= 5;
        end -= 10;
      } else {
        mid -= 2;
        end -= 5;
      }
    }
    if (supported) mid += 2;
    // A closed, doubled and isolated pawn pays both amounts.
    if (isolated) {
      mid -= 7;
      end -= 10;
    }
    if (backward) {
      mid -= 5;
      end -= 7;
    }
  } else {
    if (supported) mid += 2;
    if (isolated) {
      mid -= 15;
      end -= 20;
    }
    if (backward) {
      mid -= 10;
      end -= 15;
    }
  }

  // Candidate: no enemy pawn in front, and at least as many helpers as
  // enemy pawns guarding the way.
  if (contested && !closed) {
    const i32 supporters = PopCount(own & AdjacentBehind[Us][s]);
    const i32 sentries = PopCount(enemy & AdjacentBehind[Them][s + Up]);
    if (sentries <= supporters) {
      mid += CandidateMid[rel];
      end += CandidateEnd[rel];
    }
  }

  if (!contested && !doubled) {
    scan.passers |= Bit(s);
    mid += PassedMid[rel];
    end += PassedEnd[rel];
    if (own & PawnAttacks[Them][s]) {
      mid += ProtectedPassedMid[rel];
      end += ProtectedPassedEnd[rel];
    }
    // A passer with no enemy pawn on one whole wing is harder to stop.
    if (!(enemy & FilesWest[s]) || !(enemy & FilesEast[s])) {
      mid += LonePassedMid[rel];
      end += LonePassedEnd[rel];
    }
  }

  scan.mid += Sign * mid;
  scan.end += Sign * end;

  if (!contested && !doubled) ScoreConnected<Us>(s, seen, scan);
}

template <int Us>
void ScoreSide(Bitboard own, Bitboard enemy, TPawnScan& scan) {
  constexpr i32 Sign = Us == White ? 1 : -1;
  scan.end -= Sign * 5 * CountIslands(own);
  Bitboard seen = 0;
  for (Bitboard b = own; b; b &= b - 1) ScorePawn<Us>(LowestBit(b), own, enemy, seen, scan);
}

inline i32 CapWeight(i32 w) { return w > 255 ? 255 : w; }

}  // namespace

i32 EvaluatePawns(const TBoard& board) {
  const i32 slot = i32(board.PawnKey & PawnSlotMask);
  TPawnHash& e = PawnTable[slot];
  if (e.PawnKey == board.PawnKey) return slot;

  const Bitboard wp = board.PieceBB[Pawn], bp = board.PieceBB[-Pawn];
  TPawnScan scan;
  ScoreSide<White>(wp, bp, scan);
  ScoreSide<Black>(bp, wp, scan);

  // Assembled unsigned: the top byte may reach 255, beyond i32's range.
  const u32 blocked = u32(CapWeight(scan.light[White])) | u32(CapWeight(scan.dark[White])) << 8 |
                      u32(CapWeight(scan.light[Black])) << 16 | u32(CapWeight(scan.dark[Black])) << 24;

  e.PawnKey = board.PawnKey;
  e.scoremid = int16_t(scan.mid);
  e.scoreend = int16_t(scan.end);
  e.PasserBB = scan.passers;
  // The shelters are computed on first use for this structure.
  e.wking = e.bking = 255;
  e.wcastle = u8(board.Castling & 3);
  e.bcastle = u8(board.Castling & 12);
  e.blocked = i32(blocked);
  return slot;
}

void InitPawnMasks() {
  for (int s = 0; s < 64; ++s) {
    const int f = FileOfSq(s), r = RankOfSq(s);
    Bitboard near = 0, east = 0, west = 0;
    for (int t = 0; t < 64; ++t) {
      const int tf = FileOfSq(t), tr = RankOfSq(t);
      if ((tf == f - 1 || tf == f + 1) && tr >= r - 2 && tr <= r + 2) near |= Bit(t);
      if (tf > f) east |= Bit(t);
      if (tf < f) west |= Bit(t);
    }
    PawnNeighbourhood[s] = near;
    FilesEast[s] = east;
    FilesWest[s] = west;
    TwoFilesWest[s] = f >= 2 ? Bit(s - 2) : 0;
  }
}
