// The UCI command dispatcher: identification, the options, positions with
// their moves, and the hand-over to the search and diagnostic commands.
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/move.h"
#include "io/console.h"
#include "movegen/legalmoves.h"
#include "engine/options.h"
#include "engine/uci.h"
#include "search/threads.h"
#include "store/tt.h"

namespace {

bool StartsWith(const std::string& s, const char* literal) { return s.rfind(literal, 0) == 0; }

// The one visible difference between the 64-bit and the 32-bit build.
constexpr const char* BuildTag = sizeof(void*) == 8 ? "(64)" : "(32)";

void WriteIdentification() {
  WriteLine("id name " + EngineName());
  WriteLine("id author Velmor");
  WriteOptionLines();
  WriteLine("uciok");
}

void NewGameCommand(TBoard& board) {
  // The table's index reaches every bucket of a resized table, not only the
  // first 2^20, so all of them are cleared.
  TTClear(TTBuckets);
  SetPosition(StartFen, board, EngineOptions.Chess960);
}

void PositionCommand(const std::string& line, TBoard& board) {
  const size_t movesAt = line.find("moves ");
  const std::string head = movesAt == std::string::npos ? line : line.substr(0, movesAt);
  const std::string moves = movesAt == std::string::npos ? std::string() : line.substr(movesAt + 5);
  const size_t fenAt = head.find("fen ");
  const std::string fen = fenAt == std::string::npos ? std::string() : head.substr(fenAt + 4);
  // Moves written for a position the board refused would be played on the
  // previous one, so they are dropped with it.
  if (!SetPosition(fen, board, EngineOptions.Chess960)) return;
  ApplyMoves(board, moves);
}

// Plays one protocol move; false when the token is not a legal move here.
bool PlayGameMove(TBoard& board, const std::string& token) {
  // The key history above the game moves belongs to the search.
  if (board.HistoryCount >= MaxGameMoves) return false;
  const Move m = FindLegalMove(board, token);
  if (m == 0) return false;
  TUndo scratch;
  PlayMove(board, m, scratch);
  return true;
}

std::string FirstWord(const std::string& line) {
  size_t end = 0;
  while (end < line.size() && static_cast<unsigned char>(line[end]) >= 33) end++;
  return line.substr(0, end);
}

}  // namespace

std::string EngineName() { return std::string("Vexal 5.2.0") + BuildTag; }

// Only legal moves are played, and play stops at the first token that is
// not one: an unchecked token could move a piece from an empty square or
// take a king, and everything after it would be played on a wrong board.
void ApplyMoves(TBoard& board, const std::string& text) {
  std::string s = Trim(text) + " ";
  do {
    const size_t blank = s.find(' ');
    const std::string token = Trim(s.substr(0, blank));
    if (!token.empty() && !PlayGameMove(board, token)) return;
    s.erase(0, blank + 1);
  } while (s.size() >= 4);
}

void HandleCommand(const std::string& line, TBoard& board) {
  if (line.empty()) return;
  // The search thread may still be writing the last answer, and the
  // helper threads of the last search may still be leaving it; every
  // command but "isready" may change what they read, so it waits for them
  // (a matter of microseconds once "bestmove" is out).
  if (line != "isready") {
    SearchThreads.WaitForSearch();
    SearchThreads.WaitForHelpers();
  }
  if (line == "eval") EvalCommand(board);
  const std::string command = FirstWord(line);
  if (line == "uci") {
    WriteIdentification();
  } else if (line == "isready") {
    WriteLine("readyok");
  } else if (command == "setoption") {
    SetOptionCommand(line);
  } else if (command == "ucinewgame") {
    NewGameCommand(board);
  } else if (StartsWith(line, "position ")) {
    PositionCommand(line, board);
  } else {
    if (StartsWith(line, "fv")) FvCommand(board);
    if (command == "go") GoCommand(line, board);
  }
}
