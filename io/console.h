// Console and pipe input/output: line detection without blocking, reading
// and trimming a line, writing one protocol line, the millisecond tick. One
// interface; the platform half (POSIX or Windows) is chosen when compiling.
#pragma once

#include <string>

#include "core/types.h"

// The longest input line that is read whole, its line end not counted. A
// position line with as many moves as the game history holds (3968, some
// 20 kB) fits with room to spare; a longer line is dropped entirely, so no
// piece of it can ever run as a command.
constexpr int MaxInputLine = 65536;
// The input buffer holds one longest line with its line end.
constexpr int InputBufferSize = MaxInputLine + 1;

// Takes the standard handles and decides the console flag.
void InitConsole();
// Makes the input layer read from another descriptor (tests use a pipe). On
// Windows it is a C runtime descriptor, whose handle is then read.
void SetInputDescriptor(int fd);

void WriteRaw(const char* bytes, int count);
// One protocol line. Lines written by several threads (the command loop and
// the search thread) never interleave.
void WriteLine(const std::string& text);

// Holds the output for the scope: no other thread's line gets in between
// the lines written meanwhile (the holder's own WriteLine calls go through).
class TOutputLock {
 public:
  TOutputLock();
  ~TOutputLock();
  TOutputLock(const TOutputLock&) = delete;
  TOutputLock& operator=(const TOutputLock&) = delete;
};

// Bytes of the first complete line waiting (line end included), 0 when no
// complete line is waiting. A line end is a line feed or a carriage return.
// At end of input a last unterminated line counts as complete. A line longer
// than MaxInputLine is never announced: its bytes are thrown away as they
// come, up to and including its line end.
i32 InputAvailable();
// Takes n bytes announced by InputAvailable and returns them trimmed of
// leading and trailing characters below code 33.
std::string ReadLine(int n);
// True once the input has reached its end and no byte is left to read.
bool InputEnded();
// Blocks up to timeoutMs (negative: without limit) until input may be
// available or has ended; returns at once when a line is already waiting.
void WaitForInput(int timeoutMs);

// From now on every line read (but empty ones) and every line written is
// appended to the file at path, each after the UTC date and time to the
// millisecond and its direction ("<" read, ">" written). "" or "<empty>"
// ends the log; false when the file cannot be opened (then nothing is
// logged).
bool SetDebugLog(const std::string& path);
// Appends a line to the log, if there is one (for output that does not go
// through WriteLine).
void LogLine(bool read, const std::string& text);

// Milliseconds from a monotonic clock, as a wrapping 32-bit count.
u32 TickCount();

std::string Trim(const std::string& s);
