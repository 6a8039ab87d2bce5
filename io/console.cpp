// Console and pipe input/output over POSIX. Input is gathered into one
// process-wide buffer by reads that never block, so the idle loop, the poll
// during a search and the wait for "stop" share one reader and nothing is
// read twice.
#include "io/console.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

int InputFd = 0;
bool ConsoleInput = false;
bool InputClosed = false;
char InputBuffer[InputBufferSize];
int InputLength = 0;

// Takes whatever the descriptor holds right now, without waiting.
void FillBuffer() {
  while (!InputClosed && InputLength < InputBufferSize) {
    pollfd pfd{InputFd, POLLIN, 0};
    const int ready = poll(&pfd, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if (pfd.revents & POLLNVAL) {
      InputClosed = true;
      return;
    }
    const ssize_t got = read(InputFd, InputBuffer + InputLength, size_t(InputBufferSize - InputLength));
    if (got > 0) {
      InputLength += int(got);
      if (ConsoleInput) return;  // a terminal delivers one line per read
      continue;
    }
    if (got < 0 && (errno == EINTR)) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    InputClosed = true;  // end of input, or an error that will not go away
  }
}

int CompleteLineLength() {
  for (int i = 0; i < InputLength; i++)
    if (InputBuffer[i] == '\n' || InputBuffer[i] == '\r') return i + 1;
  if (InputLength == InputBufferSize) return InputBufferSize;
  if (InputClosed) return InputLength;  // a last line without its line end
  return 0;
}

}  // namespace

void InitConsole() {
  InputFd = 0;
  ConsoleInput = isatty(InputFd) == 1;
  InputClosed = false;
  InputLength = 0;
  // Keystrokes typed before the engine was ready belong to nobody.
  if (ConsoleInput) tcflush(InputFd, TCIFLUSH);
  // A GUI that closes its end of the pipe must not kill the engine mid-write.
  signal(SIGPIPE, SIG_IGN);
}

void SetInputDescriptor(int fd) {
  InputFd = fd;
  ConsoleInput = isatty(fd) == 1;
  InputClosed = false;
  InputLength = 0;
}

void WriteRaw(const char* bytes, int count) {
  while (count > 0) {
    const ssize_t put = write(1, bytes, size_t(count));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the reader is gone; nothing useful is left to do
    bytes += put;
    count -= int(put);
  }
}

void WriteLine(const std::string& text) {
  std::string line;
  line.reserve(text.size() + 1);
  line += text;
  line += '\n';
  WriteRaw(line.data(), int(line.size()));
}

i32 InputAvailable() {
  FillBuffer();
  return CompleteLineLength();
}

std::string ReadLine(int n) {
  if (n < 0) n = 0;
  if (n > InputLength) n = InputLength;
  // A zero byte ends the text, as it would end a C string.
  const void* zero = std::memchr(InputBuffer, 0, size_t(n));
  const size_t textLength = zero ? size_t(static_cast<const char*>(zero) - InputBuffer) : size_t(n);
  std::string text(InputBuffer, textLength);
  std::memmove(InputBuffer, InputBuffer + n, size_t(InputLength - n));
  InputLength -= n;
  return Trim(text);
}

bool InputEnded() {
  FillBuffer();
  return InputClosed && InputLength == 0;
}

void WaitForInput(int timeoutMs) {
  if (InputAvailable() > 0 || InputClosed) return;
  pollfd pfd{InputFd, POLLIN, 0};
  poll(&pfd, 1, timeoutMs < 0 ? -1 : timeoutMs);  // EINTR just ends the wait early
}

u32 TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return u32(u64(ts.tv_sec) * 1000u + u64(ts.tv_nsec) / 1000000u);
}

std::string Trim(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) < 33) begin++;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) < 33) end--;
  return s.substr(begin, end - begin);
}
