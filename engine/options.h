// The engine's options: one table that prints the "option" lines of the
// "uci" reply and applies "setoption".
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "search/engine_options.h"

enum class OptionType { Spin, Check, Button, String };

// The values the rest of the engine reads, kept up to date by the table.
extern TEngineOptions EngineOptions;
class TBook;
// The book BookFile names, open while it is good.
extern TBook OpeningBook;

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
