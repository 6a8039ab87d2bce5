// Start-up, the command loop and the UCI command dispatcher.
#pragma once

#include <string>

#include "board/board.h"
#include "search/history.h"
#include "search/limits.h"
#include "search/node.h"

void InitTables();
// The name and build tag "uci" reports after "id name ".
std::string EngineName();
void CommandLoop();
// board is the position of the session; the search works on its main
// worker's copy.
void HandleCommand(const std::string& line, TBoard& board);
void ApplyMoves(TBoard& board, const std::string& text);

// Reads the parameters of a "go" line into limits; the search moves are
// checked against the legal moves of the board.
void ReadGoLimits(const std::string& line, TBoard& board, TSearchLimits& limits);
// Sets the allowances of SearchControl for the limits: the clock's rules,
// the waits of "infinite" and "ponder", or no time limit at all.
void SetAllowances(const TSearchLimits& limits, const TBoard& board);
void GoCommand(const std::string& line, TBoard& board);
void EvalCommand(const TBoard& board);
void FvCommand(TBoard& board);
