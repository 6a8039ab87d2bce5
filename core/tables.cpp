// Attack and geometry tables, computed once at start-up from their rules.
#include "core/tables.h"

#include "core/bitboards.h"

i32 RankShift[64], FileShift[64], DiagA8H1Shift[64], DiagA1H8Shift[64];
i32 RankIndexMask[64], FileIndexMask[64], DiagA8H1IndexMask[64], DiagA1H8IndexMask[64];
Bitboard RankAttackTable[64][64], FileAttackTable[64][64];
Bitboard DiagA8H1AttackTable[64][64], DiagA1H8AttackTable[64][64];

Bitboard KnightAttacks[64], KingAttacks[64], PawnAttacks[2][64];
Bitboard BishopRays[64], RookLines[64];
Bitboard RayNorth[64], RaySouth[64], RayEast[64], RayWest[64];
Bitboard RayNorthEast[64], RayNorthWest[64], RaySouthEast[64], RaySouthWest[64];
Bitboard Between[64][64];
i32 Direction[64][64];
Bitboard RankBB[8], FileBB[8];
i32 RankOf[64], FileOf[64];

Bitboard ForwardRanks[2][64], AdjacentFiles[64], PassedMask[2][64];
Bitboard SupportMask[2][64], AdjacentBehind[2][64];

#ifdef VEXAL_EXTRACTED_LINES
Bitboard BishopCrossed[64];
i32 BishopTableStart[64];
Bitboard BishopTable[BishopTableSize];
#endif

namespace {

bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
Bitboard Bit(int f, int r) { return OnBoard(f, r) ? Bitboard(1) << (8 * r + f) : 0; }
int Sign(int v) { return (v > 0) - (v < 0); }

// The squares of one line in the order of their bits in the layout that
// holds the line as a run.
struct TLine {
  int Squares[8];
  int Length;
};

TLine RankLine(int s) {
  TLine line{{}, 8};
  for (int f = 0; f < 8; f++) line.Squares[f] = 8 * RankOfSq(s) + f;
  return line;
}

TLine FileLine(int s) {
  TLine line{{}, 8};
  for (int r = 0; r < 8; r++) line.Squares[r] = 8 * r + FileOfSq(s);
  return line;
}

// Lines of constant file + rank, squares in increasing file order.
TLine AntiDiagonalLine(int s) {
  const int d = FileOfSq(s) + RankOfSq(s);
  TLine line{{}, 0};
  for (int f = 0; f < 8; f++)
    if (OnBoard(f, d - f)) line.Squares[line.Length++] = 8 * (d - f) + f;
  return line;
}

// Lines of constant file - rank, squares in increasing file order.
TLine DiagonalLine(int s) {
  const int d = FileOfSq(s) - RankOfSq(s);
  TLine line{{}, 0};
  for (int f = 0; f < 8; f++)
    if (OnBoard(f, f - d)) line.Squares[line.Length++] = 8 * (f - d) + f;
  return line;
}

// Shift, index mask and the 64 attack sets of square s on its line. Index
// bit j stands for the line's square number j + 1 (counted from 0); the
// first square and the eighth of a full line have no bit and count as
// empty, which changes nothing since no square lies beyond them.
void FillSliderLine(int s, const TLine& line, int (*layoutBit)(int), i32& shift, i32& mask,
                    Bitboard* attacks) {
  const int first = layoutBit(line.Squares[0]);
  shift = first + 1 < 64 ? first + 1 : 63;
  const int len = line.Length;
  mask = len == 1 ? 0 : ((1 << (len - 1)) - 1) & 63;
  int pos = 0;
  while (line.Squares[pos] != s) pos++;
  for (int index = 0; index < 64; index++) {
    auto occupied = [&](int j) { return j >= 1 && j <= 6 && ((index >> (j - 1)) & 1) != 0; };
    Bitboard set = 0;
    for (int j = pos + 1; j < len; j++) {
      set |= Bitboard(1) << line.Squares[j];
      if (occupied(j)) break;
    }
    for (int j = pos - 1; j >= 0; j--) {
      set |= Bitboard(1) << line.Squares[j];
      if (occupied(j)) break;
    }
    attacks[index] = set;
  }
}

int RankMajorBit(int s) { return s; }

Bitboard Ray(int s, int df, int dr) {
  Bitboard set = 0;
  for (int f = FileOfSq(s) + df, r = RankOfSq(s) + dr; OnBoard(f, r); f += df, r += dr) set |= Bit(f, r);
  return set;
}

Bitboard Leaper(int s, const int (*steps)[2], int count) {
  Bitboard set = 0;
  for (int i = 0; i < count; i++) set |= Bit(FileOfSq(s) + steps[i][0], RankOfSq(s) + steps[i][1]);
  return set;
}

// Squares on files f-1 and f+1 whose rank lies in [rLo, rHi].
Bitboard SideFiles(int f, int rLo, int rHi) {
  Bitboard set = 0;
  for (int r = rLo; r <= rHi; r++) set |= Bit(f - 1, r) | Bit(f + 1, r);
  return set;
}

#ifdef VEXAL_EXTRACTED_LINES
// The bishop's attacks on s along one direction with the occupancy occ.
Bitboard BishopWalk(int s, int df, int dr, Bitboard occ) {
  Bitboard set = 0;
  for (int f = FileOfSq(s) + df, r = RankOfSq(s) + dr; OnBoard(f, r); f += df, r += dr) {
    set |= Bit(f, r);
    if (occ & Bit(f, r)) break;
  }
  return set;
}

// Index i of square s stands for the occupancy whose crossed squares are set
// as the bits of i, the lowest square first (the order the bit extraction
// gathers them in).
void InitBishopTable() {
  constexpr Bitboard Edges = 0xFF818181818181FFULL;
  int start = 0;
  for (int s = 0; s < 64; s++) {
    const Bitboard crossed =
        (BishopWalk(s, 1, 1, 0) | BishopWalk(s, 1, -1, 0) | BishopWalk(s, -1, 1, 0) | BishopWalk(s, -1, -1, 0)) &
        ~Edges;
    BishopCrossed[s] = crossed;
    BishopTableStart[s] = start;
    const int bits = __builtin_popcountll(crossed);
    for (int i = 0; i < (1 << bits); i++) {
      const Bitboard occ = _pdep_u64(u64(i), crossed);
      BishopTable[start + i] = BishopWalk(s, 1, 1, occ) | BishopWalk(s, 1, -1, occ) | BishopWalk(s, -1, 1, occ) |
                               BishopWalk(s, -1, -1, occ);
    }
    start += 1 << bits;
  }
}
#endif

void InitSliderTables() {
  for (int s = 0; s < 64; s++) {
    FillSliderLine(s, RankLine(s), RankMajorBit, RankShift[s], RankIndexMask[s], RankAttackTable[s]);
    FillSliderLine(s, FileLine(s), BitFileMajor, FileShift[s], FileIndexMask[s], FileAttackTable[s]);
    FillSliderLine(s, AntiDiagonalLine(s), BitAntiDiagonalMajor, DiagA8H1Shift[s], DiagA8H1IndexMask[s],
                   DiagA8H1AttackTable[s]);
    FillSliderLine(s, DiagonalLine(s), BitDiagonalMajor, DiagA1H8Shift[s], DiagA1H8IndexMask[s],
                   DiagA1H8AttackTable[s]);
  }
}

void InitLeaperTables() {
  static const int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  static const int kingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  for (int s = 0; s < 64; s++) {
    const int f = FileOfSq(s), r = RankOfSq(s);
    KnightAttacks[s] = Leaper(s, knightSteps, 8);
    KingAttacks[s] = Leaper(s, kingSteps, 8);
    PawnAttacks[White][s] = Bit(f - 1, r + 1) | Bit(f + 1, r + 1);
    PawnAttacks[Black][s] = Bit(f - 1, r - 1) | Bit(f + 1, r - 1);
  }
}

void InitLineTables() {
  for (int i = 0; i < 8; i++) {
    RankBB[i] = Bitboard(0xFF) << (8 * i);
    FileBB[i] = 0x0101010101010101ULL << i;
  }
  for (int s = 0; s < 64; s++) {
    RankOf[s] = RankOfSq(s) + 1;
    FileOf[s] = FileOfSq(s) + 1;
    RayNorth[s] = Ray(s, 0, 1);
    RaySouth[s] = Ray(s, 0, -1);
    RayEast[s] = Ray(s, 1, 0);
    RayWest[s] = Ray(s, -1, 0);
    RayNorthEast[s] = Ray(s, 1, 1);
    RayNorthWest[s] = Ray(s, -1, 1);
    RaySouthEast[s] = Ray(s, 1, -1);
    RaySouthWest[s] = Ray(s, -1, -1);
    BishopRays[s] = RayNorthEast[s] | RayNorthWest[s] | RaySouthEast[s] | RaySouthWest[s];
    RookLines[s] = RankBB[RankOfSq(s)] | FileBB[FileOfSq(s)];
  }
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      const int df = FileOfSq(b) - FileOfSq(a), dr = RankOfSq(b) - RankOfSq(a);
      const bool aligned = a != b && (df == 0 || dr == 0 || df == dr || df == -dr);
      Direction[a][b] = aligned ? 10 * Sign(df) + Sign(dr) : 0;
      Bitboard between = 0;
      if (aligned) {
        int f = FileOfSq(a) + Sign(df), r = RankOfSq(a) + Sign(dr);
        for (; 8 * r + f != b; f += Sign(df), r += Sign(dr)) between |= Bit(f, r);
      }
      Between[a][b] = between;
    }
  }
}

void InitPawnGeometry() {
  for (int s = 0; s < 64; s++) {
    const int f = FileOfSq(s), r = RankOfSq(s);
    Bitboard above = 0, below = 0;
    for (int i = r + 1; i < 8; i++) above |= RankBB[i];
    for (int i = 0; i < r; i++) below |= RankBB[i];
    ForwardRanks[White][s] = above;
    ForwardRanks[Black][s] = below;
    AdjacentFiles[s] = SideFiles(f, 0, 7);
    const Bitboard threeFiles = AdjacentFiles[s] | FileBB[f];
    PassedMask[White][s] = threeFiles & above;
    PassedMask[Black][s] = threeFiles & below;
    SupportMask[White][s] = SideFiles(f, r - 1, r);
    SupportMask[Black][s] = SideFiles(f, r, r + 1);
    AdjacentBehind[White][s] = SideFiles(f, 0, r);
    AdjacentBehind[Black][s] = SideFiles(f, r, 7);
  }
}

}  // namespace

void InitAttackTables() {
  InitSliderTables();
#ifdef VEXAL_EXTRACTED_LINES
  InitBishopTable();
#endif
  InitLeaperTables();
  InitLineTables();
  InitPawnGeometry();
}
