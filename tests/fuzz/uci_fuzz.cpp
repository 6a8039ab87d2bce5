// libFuzzer target for the input layer and the command dispatcher. Every
// input is written into a pipe in pieces and read back through the engine's
// own input layer, which must hand over exactly the lines its rules give; a
// short code in the input stands for a long run of one byte, so that lines
// around and far beyond the longest one kept come up. The lines are then
// handed to HandleCommand with one position that lives across inputs; after
// each command the board must still be a consistent position.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/keys.h"
#include "io/console.h"
#include "engine/options.h"
#include "engine/uci.h"
#include "search/plan.h"

namespace {

TBoard Board;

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
// only their argument readers and the plan's clock arithmetic.
void ClockOnly(const std::string& line) {
  static TSearchLimits limits;
  limits = TSearchLimits();
  ReadGoLimits(line, Board, limits);
  const TSearchPlan plan = PlanFor(limits, Board, EngineOptions, 1);
  if (plan.Budget > plan.Max) std::abort();  // the normal allowance never exceeds the larger one
}

// Tables of hundreds of megabytes only slow the fuzzer down; the clamp to
// the advertised range is tested elsewhere.
// Name and value are read by the engine's own word rule: any byte below 33
// separates words, so a value behind control bytes still counts.
bool LargeHash(const std::string& line) {
  const std::vector<std::string> words = SplitWords(Lower(line));
  if (words.size() < 3 || words[0] != "setoption" || words[1] != "name") return false;
  std::string name;
  size_t i = 2;
  for (; i < words.size() && words[i] != "value"; i++) name += (name.empty() ? "" : " ") + words[i];
  const long long value = i + 1 < words.size() ? std::strtoll(words[i + 1].c_str(), nullptr, 10) : 0;
  // Many helper threads, likewise: the threads have tests of their own.
  if (name == "threads") return value > 2;
  return name == "hash" && value > 16;
}

void Dispatch(const std::string& line) {
  if (line.empty()) return;  // nothing to do, and runs of line ends make many
  if (line.rfind("go", 0) == 0 && (line.size() == 2 || static_cast<unsigned char>(line[2]) < 33)) {
    ClockOnly(line);
    return;
  }
  if (line == "quit" || LargeHash(line)) return;
  HandleCommand(line, Board);
  if (!Consistent(Board)) std::abort();
}

int NullFd = -1;

// The byte 0xFF, a count k and a byte c stand for (k + 1) * 512 bytes c: up
// to 128 KiB, twice the longest line kept, from three bytes. A run of line
// ends would only make empty lines by the thousand, so it is a run of 'x'
// instead, and runs stop growing the input beyond 512 KiB: both keep the
// fuzzer fast.
constexpr unsigned char RunCode = 0xFF;
constexpr size_t MaxExpandedSize = 512 * 1024;

std::string Expanded(const uint8_t* data, size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; i++) {
    if (data[i] != RunCode) {
      bytes += char(data[i]);
      continue;
    }
    const size_t k = i + 1 < size ? data[i + 1] : 0;
    char c = i + 2 < size ? char(data[i + 2]) : 'x';
    if (c == '\n' || c == '\r') c = 'x';
    if (bytes.size() < MaxExpandedSize) bytes.append((k + 1) * 512, c);
    i += 2;
  }
  return bytes;
}

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) < 33) a++;
  while (b > a && static_cast<unsigned char>(s[b - 1]) < 33) b--;
  return s.substr(a, b - a);
}

// The lines the input layer's rules make of the bytes: a line feed or a
// carriage return ends a line, a zero byte ends its text, a line longer
// than MaxInputLine is dropped whole, and at the end of input a last line
// without its line end counts.
std::vector<std::string> ExpectedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(bytes.find('\r', start), bytes.find('\n', start));
    if (end == std::string::npos && start == bytes.size()) return lines;
    const std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.size() <= size_t(MaxInputLine)) lines.push_back(Trimmed(line.substr(0, line.find('\0'))));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Writes the bytes into a pipe in pieces of varying size and takes back the
// lines the input layer announces after each piece, and at the end.
std::vector<std::string> LinesThroughTheInputLayer(const std::string& bytes) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  SetInputDescriptor(fds[0]);
  std::vector<std::string> lines;
  auto take = [&] {
    for (int n; (n = InputAvailable()) > 0;) lines.push_back(ReadLine(n));
  };
  uint32_t state = uint32_t(bytes.size()) * 2654435761u + 1;
  for (size_t done = 0; done < bytes.size();) {
    state = state * 1103515245u + 12345u;
    const size_t piece = 1 + (state >> 8) % 70000;
    const ssize_t put = write(fds[1], bytes.data() + done, std::min(piece, bytes.size() - done));
    if (put > 0) done += size_t(put);
    else if (put < 0 && errno != EAGAIN && errno != EINTR) std::abort();
    take();
  }
  close(fds[1]);
  while (!InputEnded()) take();
  SetInputDescriptor(NullFd);
  close(fds[0]);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Protocol replies are noise here: they go to the null device, as does
  // the input the program would read on its own.
  NullFd = open("/dev/null", O_RDWR);
  dup2(NullFd, 0);
  dup2(NullFd, 1);
  InitTables();
  SetInputDescriptor(NullFd);
  SetPosition(StartFen, Board);
  HandleCommand("setoption name Hash value 8", Board);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = Expanded(data, size);
  const std::vector<std::string> lines = LinesThroughTheInputLayer(bytes);
  if (lines != ExpectedLines(bytes)) std::abort();
  for (const std::string& line : lines) Dispatch(line);
  return 0;
}
