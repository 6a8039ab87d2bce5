// Syzygy tablebases through the Fathom library (Debian's libfathom-dev).
//
// What the library's Debian build does, and what this module makes of it:
// tb_init(path) loads and reloads; tb_init("") after a load keeps stale
// state that crashes the next probe, and tb_free() leaves state that
// crashes the next tb_init or probe. So neither is ever called: the tables
// are switched off by our own count (TbLargestLoaded = 0), and only a path
// that holds tables goes to tb_init. The library reports only the largest
// piece count loaded, so the table files are counted here. It takes no
// lock, and the first probe of a table sets the table up, so two threads
// probing a fresh table crash it: a load probes every win/draw/loss table
// once itself. Its probes abort on a position whose side to move could take
// the enemy king, so every probe first makes sure the position is legal.
#include "store/tablebase.h"

#include "core/bitboards.h"

#ifdef VEXAL_SYZYGY
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include <tbprobe.h>

#include "board/attacks.h"
#include "movegen/legalmoves.h"
#endif

i32 TbLargestLoaded = 0;

namespace {

TTbLoad Current = {false, 0, 0, 0};

}  // namespace

const TTbLoad& TbCurrent() { return Current; }

int TbScore(int result, int ply, bool rule50) {
  switch (result) {
    case TbWin:
      return TbWinIn(ply);
    case TbLoss:
      return TbLossIn(ply);
    case TbCursedWin:
      return rule50 ? 0 : TbWinIn(ply);
    case TbBlessedLoss:
      return rule50 ? 0 : TbLossIn(ply);
    default:
      return 0;
  }
}

int TbBound(int result, bool rule50) {
  const int score = TbScore(result, 1, rule50);
  return score > 0 ? BoundLower : score < 0 ? BoundUpper : BoundExact;
}

bool RepeatedSinceZeroing(const TBoard& board) {
  // The reversible run: the positions since the last capture or pawn move,
  // as far as the history holds them; a position repeats one 4, 6, ...
  // plies before it with the same side to move.
  const int reach = board.Rule50 < board.HistoryCount ? board.Rule50 : board.HistoryCount;
  const int first = board.HistoryCount - reach;
  for (int j = board.HistoryCount; j - first >= 4; j--)
    for (int i = j - 4; i >= first; i -= 2)
      if (board.KeyHistory[i] == board.KeyHistory[j]) return true;
  return false;
}

bool TbKeeps(const TTbRoot& root, Move m) {
  for (int k = 1; k <= root.Count; k++)
    if (root.Moves[k] == m) return true;
  return false;
}

TTbProbes TbRootPolicy(TBoard& board, const TTbProbes& asked, TTbRoot& ranked, bool& rootRanked) {
  TTbProbes probes = asked;
  rootRanked = false;
  if (probes.Pieces <= 0 || PopCount(board.Occupied[2]) > probes.Pieces) return probes;
  if (!TbRankRoot(board, probes.Rule50, ranked)) return probes;
  rootRanked = true;
  // A root ranked by distance to zero makes progress by the ranking alone,
  // and a drawn or lost root has nothing to win: the tree needs no probes.
  if (ranked.Dtz || ranked.Result <= TbDraw) probes.Pieces = 0;
  return probes;
}

#ifndef VEXAL_SYZYGY

bool TbCompiledIn() { return false; }

TTbLoad TbLoad(const std::string&) {
  Current = {false, 0, 0, 0};
  return Current;
}

std::string TbLoadLine(const std::string&, const TTbLoad&) {
  return "info string Syzygy tablebases are not built into this program";
}

int TbProbeWdl(const TBoard&) { return TbFailed; }

bool TbRankRoot(TBoard&, bool, TTbRoot& root) {
  root.Count = 0;
  return false;
}

#else

bool TbCompiledIn() { return true; }

namespace {

// The library's separator of the folders in a path: ';' on Windows, where
// ':' belongs to the drive letter.
#ifdef _WIN32
constexpr char PathSeparator = ';';
#else
constexpr char PathSeparator = ':';
#endif

bool IsEmptyPath(const std::string& path) { return path.empty() || path == "<empty>"; }

// A table name as the library looks for it: "K" and the other pieces of
// one side, strongest first, "v", the same for the other side.
bool IsTableName(const std::string& stem) {
  static const std::string order = "QRBNP";
  const size_t v = stem.find('v');
  if (v == std::string::npos) return false;
  for (const std::string& side : {stem.substr(0, v), stem.substr(v + 1)}) {
    if (side.empty() || side[0] != 'K') return false;
    size_t last = 0;
    for (size_t i = 1; i < side.size(); i++) {
      const size_t rank = order.find(side[i]);
      if (rank == std::string::npos || rank < last) return false;
      last = rank;
    }
  }
  return true;
}

// Finds the table files of every folder of the path; a table found in two
// folders counts once, as the library loads it once.
void FindTableFiles(const std::string& path, std::set<std::string>& wdlNames, std::set<std::string>& dtzNames) {
  size_t from = 0;
  while (from <= path.size()) {
    size_t to = path.find(PathSeparator, from);
    if (to == std::string::npos) to = path.size();
    const std::string folder = path.substr(from, to - from);
    from = to + 1;
    if (folder.empty()) continue;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
      if (!it->is_regular_file(error)) continue;
      const std::string name = it->path().filename().string();
      if (name.size() <= 5) continue;
      const std::string stem = name.substr(0, name.size() - 5), suffix = name.substr(name.size() - 5);
      if (!IsTableName(stem)) continue;
      if (suffix == ".rtbw") wdlNames.insert(stem);
      if (suffix == ".rtbz") dtzNames.insert(stem);
    }
  }
}

// The position as the library takes it: both use a1 = 0 ... h8 = 63.
struct TFathomPosition {
  u64 White, Black, Kings, Queens, Rooks, Bishops, Knights, Pawns;
  unsigned Rule50, Castling, Ep;
  bool Turn;
};

TFathomPosition FathomPosition(const TBoard& board) {
  TFathomPosition p;
  p.White = board.Occupied[White];
  p.Black = board.Occupied[Black];
  p.Kings = SetMask[board.KingSq[White]] | SetMask[board.KingSq[Black]];
  p.Queens = board.PieceBB[Queen] | board.PieceBB[-Queen];
  p.Rooks = board.PieceBB[Rook] | board.PieceBB[-Rook];
  p.Bishops = board.PieceBB[Bishop] | board.PieceBB[-Bishop];
  p.Knights = board.PieceBB[Knight] | board.PieceBB[-Knight];
  p.Pawns = board.PieceBB[Pawn] | board.PieceBB[-Pawn];
  // From 100 on every result is a 50-move draw; a larger clock would only
  // muddle the library's ranking of the root moves.
  p.Rule50 = unsigned(board.Rule50 < 0 ? 0 : (board.Rule50 > 100 ? 100 : board.Rule50));
  p.Castling = unsigned(board.Castling);  // the same four bits
  p.Ep = board.EpSquare > 0 ? unsigned(board.EpSquare) : 0;
  p.Turn = board.SideToMove == White;
  return p;
}

// Few enough pieces, no castling right, and not a position the library
// would abort on.
bool Probeable(const TBoard& board) {
  if (TbLargestLoaded == 0 || board.Castling != 0) return false;
  if (PopCount(board.Occupied[2]) > TbLargestLoaded) return false;
  return !IsAttacked(board.SideToMove, board.KingSq[board.SideToMove ^ 1], board);
}

// The library's promotion codes (queen 1 .. knight 4) as piece types.
constexpr int PromotionType[5] = {0, Queen, Rook, Bishop, Knight};

// The library's ranks: a win that is safe from the 50-move rule ranks
// 1000, one the rule may spoil less; 0 is a draw; losses mirror the wins.
// A rank from 900 up (down to -900) is a result the rule cannot touch.
constexpr int SafeRank = 900;

int ResultOfRank(int rank) {
  if (rank >= SafeRank) return TbWin;
  if (rank > 0) return TbCursedWin;
  if (rank == 0) return TbDraw;
  if (rank > -SafeRank) return TbBlessedLoss;
  return TbLoss;
}

// Probes one position of a win/draw/loss table, so that the library sets
// the table up now. The position is legal and offers the side to move no
// capture: the library answers a capture that wins without looking at the
// table itself. The placements come from a fixed sequence, so every load
// probes the same positions.
void SetUpTable(const std::string& stem, TBoard& board) {
  std::string pieces;  // FEN letters, white upper case
  bool black = false;
  for (const char c : stem) {
    if (c == 'v')
      black = true;
    else
      pieces += black ? char(c - 'A' + 'a') : c;
  }
  if (int(pieces.size()) > TbLargestLoaded) return;
  u64 state = 0x9E3779B97F4A7C15ULL;
  for (const char c : stem) state = state * 31 + u64(c);
  for (int attempt = 0; attempt < 4096; attempt++) {
    char squares[64];
    for (char& sq : squares) sq = 0;
    bool placed = true;
    for (const char piece : pieces) {
      int sq = -1;
      for (int tries = 0; tries < 64 && sq < 0; tries++) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const int s = int(state >> 58);
        const bool pawnRank = RankOfSq(s) == 0 || RankOfSq(s) == 7;
        if (squares[s] == 0 && !((piece == 'P' || piece == 'p') && pawnRank)) sq = s;
      }
      if (sq < 0) {
        placed = false;
        break;
      }
      squares[sq] = piece;
    }
    if (!placed) continue;
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
      int empty = 0;
      for (int file = 0; file < 8; file++) {
        const char piece = squares[8 * rank + file];
        if (piece == 0) {
          empty++;
          continue;
        }
        if (empty > 0) fen += char('0' + empty);
        empty = 0;
        fen += piece;
      }
      if (empty > 0) fen += char('0' + empty);
      if (rank > 0) fen += '/';
    }
    fen += attempt % 2 == 0 ? " w - - 0 1" : " b - - 0 1";
    if (!SetPosition(fen, board) || !Probeable(board)) continue;
    TMoveList captures;
    captures.Count = 0;
    GenerateCaptures(board, captures);
    if (captures.Count != 0) continue;
    TbProbeWdl(board);
    return;
  }
}

}  // namespace

TTbLoad TbLoad(const std::string& path) {
  TbLargestLoaded = 0;
  Current = {false, 0, 0, 0};
  if (IsEmptyPath(path)) return Current;
  std::set<std::string> wdlNames, dtzNames;
  FindTableFiles(path, wdlNames, dtzNames);
  Current.WdlFiles = i32(wdlNames.size());
  Current.DtzFiles = i32(dtzNames.size());
  // Without a table file tb_init would only drop the tables loaded before,
  // and with them switched off that serves nothing.
  if (Current.WdlFiles + Current.DtzFiles == 0) return Current;
  if (!tb_init(path.c_str())) return Current;
  Current.Largest = i32(TB_LARGEST);
  Current.Loaded = Current.Largest > 0;
  TbLargestLoaded = Current.Largest;
  // Debian's build of the library takes no lock: the first probe of a table
  // sets it up, and two threads doing that at once crash it. So every
  // win/draw/loss table is set up here, before any search can probe it from
  // several threads; the distance tables serve only the root, on one thread.
  if (Current.Loaded) {
    const auto board = std::make_unique<TBoard>();
    for (const std::string& stem : wdlNames) SetUpTable(stem, *board);
  }
  // What the library printed about a damaged file goes out before the
  // caller's own line.
  std::fflush(stdout);
  return Current;
}

std::string TbLoadLine(const std::string& path, const TTbLoad& load) {
  if (IsEmptyPath(path)) return "info string Syzygy tablebases off: no path";
  if (!load.Loaded) return "info string Syzygy tablebases off: no tables found in " + path;
  return "info string Syzygy tablebases: " + std::to_string(load.WdlFiles) + " WDL and " +
         std::to_string(load.DtzFiles) + " DTZ tables found, up to " + std::to_string(load.Largest) + " pieces";
}

int TbProbeWdl(const TBoard& board) {
  if (board.Rule50 != 0 || !Probeable(board)) return TbFailed;
  const TFathomPosition p = FathomPosition(board);
  const unsigned result = tb_probe_wdl(p.White, p.Black, p.Kings, p.Queens, p.Rooks, p.Bishops, p.Knights, p.Pawns,
                                       0, 0, p.Ep, p.Turn);
  if (result == TB_RESULT_FAILED || result > TB_WIN) return TbFailed;
  return int(result) - 2;
}

bool TbRankRoot(TBoard& board, bool rule50, TTbRoot& root) {
  root.Count = 0;
  root.Rank = 0;
  root.Result = TbDraw;
  root.Score = 0;
  root.Dtz = false;
  if (!Probeable(board)) return false;
  const TFathomPosition p = FathomPosition(board);
  // About 100 KB: kept off the stack, allocated once per search.
  const auto ranked = std::make_unique<TbRootMoves>();
  int ok = tb_probe_root_dtz(p.White, p.Black, p.Kings, p.Queens, p.Rooks, p.Bishops, p.Knights, p.Pawns, p.Rule50,
                             0, p.Ep, p.Turn, RepeatedSinceZeroing(board), rule50, ranked.get());
  root.Dtz = ok != 0;
  if (!ok)
    ok = tb_probe_root_wdl(p.White, p.Black, p.Kings, p.Queens, p.Rooks, p.Bishops, p.Knights, p.Pawns, p.Rule50, 0,
                           p.Ep, p.Turn, rule50, ranked.get());
  std::fflush(stdout);
  if (!ok || ranked->size == 0 || ranked->size > TB_MAX_MOVES) return false;

  int best = ranked->moves[0].tbRank;
  for (unsigned i = 1; i < ranked->size; i++)
    if (ranked->moves[i].tbRank > best) best = ranked->moves[i].tbRank;

  // The kept moves, in the order of the engine's own legal moves.
  TMoveList legal;
  GenerateLegalMoves(board, legal);
  for (int k = 1; k <= legal.Count; k++) {
    const Move m = legal.Moves[k];
    for (unsigned i = 0; i < ranked->size; i++) {
      const TbMove t = ranked->moves[i].move;
      const unsigned promo = TB_MOVE_PROMOTES(t);
      if (int(TB_MOVE_FROM(t)) != MoveFrom(m) || int(TB_MOVE_TO(t)) != MoveTo(m) || promo > 4 ||
          PromotionType[promo] != MovePromo(m))
        continue;
      if (ranked->moves[i].tbRank == best) root.Moves[++root.Count] = m;
      root.Rank = best;
      break;
    }
  }
  if (root.Count == 0) return false;
  root.Result = ResultOfRank(best);
  // Under the 50-move rule a cursed win and a blessed loss are draws.
  if (!rule50 && root.Result == TbCursedWin) root.Result = TbWin;
  if (!rule50 && root.Result == TbBlessedLoss) root.Result = TbLoss;
  root.Score = TbScore(root.Result, 1, rule50);
  return true;
}

#endif
