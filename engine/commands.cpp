// The UCI command dispatcher: identification, the two options, positions
// with their moves, and the hand-over to the search and diagnostic commands.
#include <algorithm>
#include <string>

#include "board/attacks.h"
#include "board/move.h"
#include "io/console.h"
#include "movegen/legalmoves.h"
#include "search/timecontrol.h"
#include "engine/uci.h"
#include "search/tt.h"

namespace {

constexpr i32 HashMinUnits = 8;
constexpr i32 HashMaxUnits = 512;
constexpr int HashUnitShift = 14;  // one Hash unit is 16384 buckets

bool StartsWith(const std::string& s, const char* literal) { return s.rfind(literal, 0) == 0; }

bool Contains(const std::string& s, const char* literal) { return s.find(literal) != std::string::npos; }

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A decimal integer with an optional minus sign that fits in 32 bits;
// anything else (empty, stray characters, too many digits) is refused.
bool ParseInt32(const std::string& word, i32& value) {
  size_t i = 0;
  const bool negative = !word.empty() && word[0] == '-';
  if (negative) i = 1;
  if (i == word.size()) return false;
  i64 magnitude = 0;
  const i64 limit = negative ? i64(2147483648LL) : i64(2147483647LL);
  for (; i < word.size(); i++) {
    if (word[i] < '0' || word[i] > '9') return false;
    magnitude = magnitude * 10 + (word[i] - '0');
    if (magnitude > limit) return false;
  }
  value = i32(negative ? -magnitude : magnitude);
  return true;
}

// The one visible difference between the 64-bit and the 32-bit build.
constexpr const char* BuildTag = sizeof(void*) == 8 ? "(64)" : "(32)";

void WriteIdentification() {
  WriteLine("id name " + EngineName());
  WriteLine("id author Velmor");
  WriteLine("option name Hash type spin default 64 min 8 max 512");
  WriteLine("option name Ponder type check default true");
  WriteLine("uciok");
}

void SetOptionCommand(const std::string& line) {
  const std::string lower = AsciiLower(line);
  const size_t at = lower.find("value ");
  if (at == std::string::npos || at == 0) return;
  const std::string value = Trim(lower.substr(at + 6));
  if (Contains(lower, "name hash")) {
    i32 units = 0;  // stays 0 when the value is not a number
    ParseInt32(value, units);
    // Out-of-range sizes are pulled back into the advertised range: a tiny
    // table would be smaller than the index reaches, a huge one would not fit.
    units = std::clamp(units, HashMinUnits, HashMaxUnits);
    TTResize(i64(units) << HashUnitShift);
  } else if (Contains(lower, "name ponder")) {
    if (Contains(value, "true"))
      SearchControl.PonderOn = true;
    else if (Contains(value, "false"))
      SearchControl.PonderOn = false;
  }
}

void NewGameCommand(TBoard& board) {
  // The table's index reaches every bucket of a resized table, not only the
  // first 2^20, so all of them are cleared.
  TTClear(TTBuckets);
  SetPosition(StartFen, board);
}

void PositionCommand(const std::string& line, TBoard& board) {
  const size_t movesAt = line.find("moves ");
  const std::string head = movesAt == std::string::npos ? line : line.substr(0, movesAt);
  const std::string moves = movesAt == std::string::npos ? std::string() : line.substr(movesAt + 5);
  const size_t fenAt = head.find("fen ");
  const std::string fen = fenAt == std::string::npos ? std::string() : head.substr(fenAt + 4);
  // Moves written for a position the board refused would be played on the
  // previous one, so they are dropped with it.
  if (!SetPosition(fen, board)) return;
  ApplyMoves(board, moves);
}

// Plays one protocol move; false when the token is not a legal move here.
bool PlayGameMove(TBoard& board, const std::string& token) {
  // The key history above the game moves belongs to the search.
  if (board.HistoryCount >= MaxGameMoves) return false;
  const Move m = FindLegalMove(board, token);
  if (m == 0) return false;
  const int us = board.SideToMove;
  TUndo scratch;
  MakeMove(us, m, board, scratch);
  board.InCheck = IsAttacked(us, board.KingSq[us ^ 1], board);
  return true;
}

}  // namespace

std::string EngineName() { return std::string("Vexal 5.2.0") + BuildTag; }

std::string WordAfter(const std::string& line, const std::string& keyword) {
  const size_t at = line.find(keyword);
  if (at == std::string::npos) return std::string();
  const std::string rest = Trim(line.substr(at + keyword.size())) + " ";
  return rest.substr(0, rest.find(' '));
}

i32 IntAfter(const std::string& line, const std::string& keyword) {
  i32 value = 0;
  if (!ParseInt32(WordAfter(line, keyword), value)) return 0;
  return value;
}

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

void HandleCommand(const std::string& line, TBoard& board, THistory& history, TPvLine& pv) {
  if (line.empty()) return;
  if (line == "eval") EvalCommand(board);
  if (line == "uci") {
    WriteIdentification();
  } else if (line == "isready") {
    WriteLine("readyok");
  } else if (StartsWith(line, "setoption ")) {
    SetOptionCommand(line);
  } else if (Contains(line, "ucinewgame")) {
    NewGameCommand(board);
  } else if (StartsWith(line, "position ")) {
    PositionCommand(line, board);
  } else {
    if (StartsWith(line, "fv")) FvCommand(board, pv);
    if (StartsWith(line, "go ")) GoCommand(line, board, history, pv);
  }
}
