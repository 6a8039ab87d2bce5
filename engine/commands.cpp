// The UCI command dispatcher: identification, the options, positions with
// their moves, and the hand-over to the search and diagnostic commands.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/move.h"
#include "io/console.h"
#include "movegen/legalmoves.h"
#include "engine/modes.h"
#include "engine/options.h"
#include "engine/uci.h"
#include "search/threads.h"
#include "store/tt.h"

namespace {

// More plies back than the fifty-move rule ever looks for a repetition.
constexpr int RepetitionReach = 128;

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
  // A refusal is said at once and then stands until a position is taken:
  // searching the previous position instead would answer a move the GUI
  // cannot play on the board it shows.
  std::string refusal;
  if (SetPosition(fen, board, EngineOptions.Chess960, &refusal)) refusal = ApplyMoves(board, moves);
  PositionRefusal = refusal;
  if (!refusal.empty()) WriteLine("info string position refused: " + refusal);
}

// Plays one protocol move; false when the token is not a legal move here.
bool PlayGameMove(TBoard& board, const std::string& token) {
  const Move m = FindLegalMove(board, token);
  if (m == 0) return false;
  // The key history above the game moves belongs to the search, so a game
  // that fills the rest keeps only the keys a repetition can still reach:
  // none before the last capture or pawn move, and none beyond the
  // fifty-move rule, past which every position is a draw anyway.
  if (board.HistoryCount >= MaxGameMoves) {
    const int keep = std::min(board.Rule50, RepetitionReach);
    std::memmove(board.KeyHistory, board.KeyHistory + board.HistoryCount - keep, sizeof(u64) * size_t(keep + 1));
    board.HistoryCount = keep;
  }
  TUndo scratch;
  PlayMove(board, m, scratch);
  return true;
}

void GoOrAnswer(const std::string& line, TBoard& board) {
  if (!PositionRefusal.empty()) {
    WriteLine("info string the last position was refused, so nothing is searched: " + PositionRefusal);
    WriteLine("bestmove 0000");
    return;
  }
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() >= 2 && words[1] == "perft")
    GoPerftCommand(words, board);
  else
    GoCommand(line, board);
}

std::string FirstWord(const std::string& line) {
  size_t end = 0;
  while (end < line.size() && static_cast<unsigned char>(line[end]) >= 33) end++;
  return line.substr(0, end);
}

}  // namespace

std::string EngineName() { return std::string("Vexal 5.2.0") + BuildTag; }

std::string PositionRefusal;

// Only legal moves are played, and play stops at the first token that is
// not one: an unchecked token could move a piece from an empty square or
// take a king, and everything after it would be played on a wrong board.
std::string ApplyMoves(TBoard& board, const std::string& text) {
  const std::vector<std::string> tokens = SplitWords(text);
  for (size_t i = 0; i < tokens.size(); i++) {
    if (!PlayGameMove(board, tokens[i]))
      return "move " + std::to_string(i + 1) + " of the list, " + tokens[i] + ", is not legal";
  }
  return std::string();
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
    if (command == "go") GoOrAnswer(line, board);
  }
}
