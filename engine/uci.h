// Start-up, the command loop and the UCI command dispatcher.
#pragma once

#include <string>

#include "board/board.h"
#include "search/history.h"
#include "search/node.h"

void InitTables();
// The name and build tag "uci" reports after "id name ".
std::string EngineName();
void CommandLoop();
void HandleCommand(const std::string& line, TBoard& board, THistory& history, TPvLine& pv);
std::string WordAfter(const std::string& line, const std::string& keyword);
i32 IntAfter(const std::string& line, const std::string& keyword);
void ApplyMoves(TBoard& board, const std::string& text);

void GoCommand(const std::string& line, TBoard& board, THistory& history, TPvLine& pv);
void EvalCommand(const TBoard& board);
void FvCommand(TBoard& board, TPvLine& pv);
