// The engine's options: one table that prints the "option" lines of the
// "uci" reply and applies "setoption".
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

enum class OptionType { Spin, Check, Button, String };

// The values the rest of the engine reads, kept up to date by the table.
struct TEngineOptions {
  bool Ponder = true;
  i32 MoveOverhead = 30;
  i32 MultiPv = 1;
  // Castling is written and read as the king taking its own rook, the
  // convention of Chess960 GUIs; set-ups from the next position on.
  bool Chess960 = false;
  // Tablebases: the depth (in plies) from which the search probes, whether
  // the 50-move rule turns cursed wins and blessed losses into draws, and
  // the most pieces a probed position may have (0: no probes).
  i32 SyzygyProbeDepth = 1;
  bool Syzygy50MoveRule = true;
  i32 SyzygyProbeLimit = 7;
};
extern TEngineOptions EngineOptions;

// The words of a line, split at blanks and control characters.
std::vector<std::string> SplitWords(const std::string& line);
// A decimal integer with an optional minus sign that fits in 32 bits;
// anything else (empty, stray characters, too many digits) is refused.
bool ParseInt32(const std::string& word, i32& value);
// A decimal count that fits in 64 bits; refused otherwise.
bool ParseCount(const std::string& word, u64& value);

// The "option name ..." lines, in the table's fixed order.
void WriteOptionLines();
// Applies a whole "setoption" line; lines that name no option, or give a
// spin or check no usable value, change nothing.
void SetOptionCommand(const std::string& line);
