// Start-up, the command loop and the UCI command dispatcher.
#pragma once

#include <string>

#include "board/board.h"
#include "tree/plan.h"

void InitTables();
// The name and build tag "uci" reports after "id name ".
std::string EngineName();
// Reads and runs commands until "quit" or the end of input; while a search
// runs it answers "isready", "stop", "ponderhit" and "quit" and drops the
// rest.
void CommandLoop();
// What a line read during a search does; false when it ends the program.
bool DuringSearch(const std::string& line);
// board is the position of the session; the search works on its main
// worker's copy.
void HandleCommand(const std::string& line, TBoard& board);
// Plays the moves of a "position" line, however many; the reason it stopped
// when a move is not legal, else empty.
std::string ApplyMoves(TBoard& board, const std::string& text);
// Why the last "position" line was refused, empty when it was taken: while
// it stands, "go" answers at once with no move instead of searching.
extern std::string PositionRefusal;

// Reads the parameters of a "go" line into limits; the search moves are
// checked against the legal moves of the board.
void ReadGoLimits(const std::string& line, TBoard& board, TSearchLimits& limits);
// Starts the search of a "go" on the search thread; it answers there.
void GoCommand(const std::string& line, TBoard& board);
void EvalCommand(const TBoard& board);
void FvCommand(TBoard& board);
