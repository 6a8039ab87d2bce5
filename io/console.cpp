// The platform-independent half of the console layer: where a line ends in
// the buffered input, dropping lines too long to keep, taking a line out
// trimmed, and framing an output line.
#include "io/console.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "io/input_buffer.h"

TInputBuffer Input;

namespace {

std::recursive_mutex OutputMutex;

// The debug log: its own lock, as the command loop logs what it reads while
// the search thread writes.
std::mutex LogMutex;
std::FILE* LogFile = nullptr;

// "2024-05-01 12:34:56.789", UTC.
std::string LogTime() {
  using namespace std::chrono;
  const auto now = floor<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{now - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%03d", int(date.year()), unsigned(date.month()),
                unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                int(time.seconds().count()), int(time.subseconds().count()));
  return text;
}

// How often one look at the input may refill the buffer while it throws
// away a line too long to keep: a bound on what one poll of the search can
// cost, whatever floods the input (a megabyte at most).
constexpr int MaxRefillsPerLook = 16;

// Index of the first line end (a line feed or a carriage return) among the
// waiting bytes, -1 when there is none; bytes scanned once are not scanned
// again while they wait.
int FirstLineEnd() {
  const char* from = Input.Bytes + Input.Scanned;
  const size_t count = size_t(Input.Length - Input.Scanned);
  const char* lineFeed = static_cast<const char*>(std::memchr(from, '\n', count));
  const char* carriageReturn =
      static_cast<const char*>(std::memchr(from, '\r', lineFeed ? size_t(lineFeed - from) : count));
  const char* end = carriageReturn ? carriageReturn : lineFeed;
  if (end == nullptr) {
    Input.Scanned = Input.Length;
    return -1;
  }
  Input.Scanned = int(end - Input.Bytes);
  return Input.Scanned;
}

// Takes n waiting bytes out. Only the start moves, so many short lines
// waiting together cost no copying.
void Discard(int n) {
  Input.Start += n;
  if (Input.Start == Input.Length) Input.Start = Input.Length = 0;
  Input.Scanned = Input.Start;
}

// Moves the waiting bytes to the front, to make room behind them.
void Compact() {
  const int waiting = Input.Length - Input.Start;
  std::memmove(Input.Bytes, Input.Bytes + Input.Start, size_t(waiting));
  Input.Scanned -= Input.Start;
  Input.Start = 0;
  Input.Length = waiting;
}

// Whatever waits in the buffer's last bytes is moved to the front only when
// the end of the buffer is reached: a copy for a buffer's worth of input.
void Refill() {
  if (Input.Length == InputBufferSize && Input.Start > 0) Compact();
  TakeWaitingInput();
}

int CompleteLineLength() {
  for (int refills = 0;;) {
    if (Input.Dropping) {
      const int end = FirstLineEnd();
      if (end >= 0) {
        Discard(end + 1 - Input.Start);  // the line end of the dropped line goes with it
        Input.Dropping = false;
      } else {
        Discard(Input.Length - Input.Start);
        if (Input.Closed || ++refills > MaxRefillsPerLook) return 0;
        Refill();
        if (Input.Length == 0) return 0;
        continue;
      }
    }
    const int end = FirstLineEnd();
    if (end >= 0) return end + 1 - Input.Start;
    if (Input.Length - Input.Start > MaxInputLine) {
      // A full buffer and no line end: the line is longer than any kept.
      // Not a byte of it may reach the dispatcher, which finds some
      // commands anywhere in a line, so all of it goes, up to its line end.
      Input.Dropping = true;
      continue;
    }
    if (Input.Closed) return Input.Length - Input.Start;  // a last line without its line end
    if (Input.Length < InputBufferSize) return 0;
    // The line began late in the buffer and has reached its end: room is
    // made in front and the rest is read.
    if (++refills > MaxRefillsPerLook) {
      Compact();
      return 0;
    }
    Refill();
  }
}

}  // namespace

void ClearInput() {
  Input.Start = 0;
  Input.Length = 0;
  Input.Scanned = 0;
  Input.Dropping = false;
  Input.Closed = false;
}

TOutputLock::TOutputLock() { OutputMutex.lock(); }

TOutputLock::~TOutputLock() { OutputMutex.unlock(); }

bool SetDebugLog(const std::string& path) {
  std::lock_guard<std::mutex> lock(LogMutex);
  if (LogFile != nullptr) std::fclose(LogFile);
  LogFile = nullptr;
  if (path.empty() || path == "<empty>") return true;
  LogFile = std::fopen(path.c_str(), "ab");
  return LogFile != nullptr;
}

void LogLine(bool read, const std::string& text) {
  std::lock_guard<std::mutex> lock(LogMutex);
  if (LogFile == nullptr) return;
  const std::string line = LogTime() + (read ? " < " : " > ") + text + "\n";
  std::fwrite(line.data(), 1, line.size(), LogFile);
  // Flushed at once: the log of a session that ends badly is the one wanted.
  std::fflush(LogFile);
}

void WriteLine(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(OutputMutex);
  LogLine(false, text);
  std::string line;
  line.reserve(text.size() + 1);
  line += text;
  line += '\n';  // one line feed, never a carriage return, on every platform
  WriteRaw(line.data(), int(line.size()));
}

i32 InputAvailable() {
  Refill();
  return CompleteLineLength();
}

std::string ReadLine(int n) {
  const int waiting = Input.Length - Input.Start;
  if (n < 0) n = 0;
  if (n > waiting) n = waiting;
  const char* bytes = Input.Bytes + Input.Start;
  // A zero byte ends the text, as it would end a C string.
  const void* zero = std::memchr(bytes, 0, size_t(n));
  const size_t textLength = zero ? size_t(static_cast<const char*>(zero) - bytes) : size_t(n);
  std::string text(bytes, textLength);
  Discard(n);
  text = Trim(text);
  if (!text.empty()) LogLine(true, text);
  return text;
}

bool InputEnded() {
  // Whatever waits is sorted out first: bytes of a dropped line are no line.
  return InputAvailable() == 0 && Input.Closed && Input.Length == Input.Start;
}

std::string Trim(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) < 33) begin++;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) < 33) end--;
  return s.substr(begin, end - begin);
}
