// libFuzzer target for the command dispatcher: every input is split into
// lines the way the command loop splits them, trimmed, and handed to
// HandleCommand with one position that lives across inputs. After each
// command the board must still be a consistent position.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "board/keys.h"
#include "io/console.h"
#include "search/timecontrol.h"
#include "engine/uci.h"

namespace {

TBoard Board;
THistory History;
TPvLine Pv;

bool Consistent(const TBoard& b) {
  if (b.SideToMove != White && b.SideToMove != Black) return false;
  if (b.HistoryCount < 0 || b.HistoryCount > MaxGameMoves) return false;
  for (int side = 0; side < 2; side++)
    if (b.KingSq[side] < 0 || b.KingSq[side] > 63) return false;
  return b.Key == ComputeKey(b) && b.PawnKey == ComputePawnKey(b) && b.MatKey == ComputeMatKey(b) &&
         b.KeyHistory[b.HistoryCount] == b.Key;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A search would wait for "stop" that never comes, so "go" lines exercise
// only their argument readers and the clock arithmetic.
void ClockOnly(const std::string& line) {
  static TSearchLimits limits;
  limits = TSearchLimits();
  ReadGoLimits(line, Board, limits);
  SetAllowances(limits, Board);
}

// Tables of hundreds of megabytes only slow the fuzzer down; the clamp to
// the advertised range is tested elsewhere.
bool LargeHash(const std::string& line) {
  const std::string lower = Lower(line);
  if (lower.rfind("setoption ", 0) != 0 || lower.find("name hash") == std::string::npos) return false;
  const size_t at = lower.find("value ");
  return at != std::string::npos && std::strtoll(lower.c_str() + at + 6, nullptr, 10) > 16;
}

void Dispatch(const std::string& line) {
  if (line.rfind("go", 0) == 0 && (line.size() == 2 || static_cast<unsigned char>(line[2]) < 33)) {
    ClockOnly(line);
    return;
  }
  if (line == "quit" || LargeHash(line)) return;
  HandleCommand(line, Board, History, Pv);
  if (!Consistent(Board)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Protocol replies are noise here, and the quiescence search of "fv"
  // polls standard input: both go to the null device.
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  InitTables();
  SetPosition(StartFen, Board);
  HandleCommand("setoption name Hash value 8", Board, History, Pv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    Dispatch(Trim(text.substr(start, end - start)));
    start = end + 1;
  }
  return 0;
}
