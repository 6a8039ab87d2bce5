// The values of the engine's options. The option table (engine/) prints
// and sets them; each field's initialiser is the option's default.
#pragma once

#include <string>

#include "core/types.h"

struct TEngineOptions {
  // Size of the transposition table in MiB.
  i32 Hash = 64;
  bool Ponder = true;
  // Milliseconds of the clock that no allowance may use: the time the
  // "bestmove" line needs to reach the GUI and the GUI to stop the clock,
  // plus what a loaded machine may add to either.
  i32 MoveOverhead = 30;
  i32 MultiPv = 1;
  // Castling is written and read as the king taking its own rook, the
  // convention of Chess960 GUIs; set-ups from the next position on.
  bool Chess960 = false;
  // Search threads, the main one included.
  i32 Threads = 1;
  // Playing weaker: UCI_LimitStrength with its UCI_Elo, or a Skill Level
  // below 20 (full strength) when the limit is off.
  bool LimitStrength = false;
  i32 Elo = 1350;
  i32 SkillLevel = 20;
  // Tablebases: the folders, the depth (in plies) from which the search
  // probes, whether the 50-move rule turns cursed wins and blessed losses
  // into draws, and the most pieces a probed position may have (0: none).
  std::string SyzygyPath = "<empty>";
  i32 SyzygyProbeDepth = 1;
  bool Syzygy50MoveRule = true;
  i32 SyzygyProbeLimit = 7;
  // The opening book: "go" plays from it when OwnBook is on and BookFile
  // names a good book; the heaviest entry with BookBestMove, else one drawn
  // by weight.
  bool OwnBook = false;
  std::string BookFile = "<empty>";
  bool BookBestMove = false;
  // The info lines carry the chances of a win, a draw and a loss.
  bool ShowWdl = false;
  // A file that every line read and written is appended to, with the time.
  std::string DebugLogFile = "<empty>";
};
