// Syzygy endgame tablebases, probed through the Fathom library: loading a
// path, the win/draw/loss probe of a search node and the ranking of the
// root moves. Built without the library (VEXAL_SYZYGY undefined) every
// function reports that no tables are loaded.
#pragma once

#include <string>

#include "board/board.h"
#include "movegen/movegen.h"
#include "store/scores.h"
#include "store/tt.h"

// Whether this program was built with the library.
bool TbCompiledIn();

// Results of a probe, for the side to move. A cursed win is a win that the
// 50-move rule turns into a draw, a blessed loss a loss it saves.
enum TbResult : int { TbLoss = -2, TbBlessedLoss = -1, TbDraw = 0, TbCursedWin = 1, TbWin = 2, TbFailed = 3 };

// The largest piece count (kings included) of the tables loaded; 0 while
// none are. The search compares against it before it asks for a probe.
extern i32 TbLargestLoaded;
inline int TbLargest() { return TbLargestLoaded; }

struct TTbLoad {
  bool Loaded;      // tables are on
  i32 Largest;      // as TbLargest()
  i32 WdlFiles;     // win/draw/loss tables found under the path
  i32 DtzFiles;     // distance-to-zero tables found under the path
};

// Loads the tables of a path (folders separated by ':', on Windows by ';');
// "" and "<empty>" switch them off. A path without tables switches them off
// too. The library cannot be told to forget its tables: switching off only
// stops the probes, and a later path loads afresh. Call it only while no search
// runs; it probes each win/draw/loss table once (a few milliseconds for
// every table of up to four pieces).
TTbLoad TbLoad(const std::string& path);
// The one "info string" line that reports a load.
std::string TbLoadLine(const std::string& path, const TTbLoad& load);
// What the last TbLoad left.
const TTbLoad& TbCurrent();

// Win/draw/loss of a legal position, for the side to move, or TbFailed:
// always without tables, with more pieces than they hold, with castling
// rights or with a half-move clock other than 0 (the tables know nothing of
// the moves played since the last capture or pawn move). Safe to call from
// several threads at once: TbLoad sets every table up beforehand.
int TbProbeWdl(const TBoard& board);

// The score a node at `ply` takes from a probe result, and the bound it
// holds with: a win is at least TbWinIn(ply) (a mate is better still), a
// loss at most TbLossIn(ply), a draw exactly 0. rule50: whether the 50-move
// rule counts; a cursed win and a blessed loss are then draws.
int TbScore(int result, int ply, bool rule50);
int TbBound(int result, bool rule50);

// Whether a position repeated since the last capture or pawn move, within
// the board's key history: the distance-to-zero ranking must then not
// count on the full 50 moves.
bool RepeatedSinceZeroing(const TBoard& board);

// The root moves the tables keep: the ones with the best result, and among
// winning moves under the 50-move rule the ones that still win in time.
struct TTbRoot {
  i32 Count;                // Moves[1..Count]
  Move Moves[MaxMoves + 1]; // engine move words, legal in the position
  i32 Result;               // TbLoss..TbWin of the best move
  i32 Score;                // the score to report for the root: TbScore(Result, 1, rule50)
  bool Dtz;                 // ranked by distance to zero; false: by win/draw/loss only
  i32 Rank;                 // the library's rank of the kept moves
};

// Ranks the root moves with the distance-to-zero tables, falling back to
// the win/draw/loss tables where those are missing. False when the position
// cannot be probed (no tables, too many pieces, castling rights) or the
// probes fail; the search then goes on without them. rule50: whether the
// 50-move rule counts (a cursed win is then a draw). Not thread-safe: call
// it once per search, before any helper thread starts.
bool TbRankRoot(TBoard& board, bool rule50, TTbRoot& root);
// Whether the ranking kept the move.
bool TbKeeps(const TTbRoot& root, Move m);

// Tablebase probes inside the tree.
struct TTbProbes {
  i32 Pieces = 0;  // the most pieces a probed position may have; 0: no probes
  i32 Depth = 2;   // the least remaining depth, in the tree's half-plies
  bool Rule50 = true;
};

// The tables' policy for a search's root: where they hold the root (no
// more pieces than the probes allow), its moves are ranked into ranked and
// rootRanked is set; only the moves that keep the best result are to be
// searched. Returns the probes the tree should still make: none where the
// ranking alone makes progress (by distance to zero) or nothing is left to
// win (a drawn or lost root). Call it once per search, before any helper
// thread starts.
TTbProbes TbRootPolicy(TBoard& board, const TTbProbes& asked, TTbRoot& ranked, bool& rootRanked);
