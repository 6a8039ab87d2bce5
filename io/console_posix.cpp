// The POSIX half of the console layer: reads that never block fill the
// shared input buffer; a terminal or a pipe is waited on with poll.
#if !defined(_WIN32)

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "io/console.h"
#include "io/input_buffer.h"

namespace {

int InputFd = 0;
bool ConsoleInput = false;

void ResetInput(int fd) {
  InputFd = fd;
  ConsoleInput = isatty(fd) == 1;
  ClearInput();
}

}  // namespace

// Takes whatever the descriptor holds right now, without waiting.
void TakeWaitingInput() {
  while (!Input.Closed && Input.Length < InputBufferSize) {
    pollfd pfd{InputFd, POLLIN, 0};
    const int ready = poll(&pfd, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    if (pfd.revents & POLLNVAL) {
      Input.Closed = true;
      return;
    }
    const ssize_t got = read(InputFd, Input.Bytes + Input.Length, size_t(InputBufferSize - Input.Length));
    if (got > 0) {
      Input.Length += int(got);
      if (ConsoleInput) return;  // a terminal delivers one line per read
      continue;
    }
    if (got < 0 && (errno == EINTR)) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    Input.Closed = true;  // end of input, or an error that will not go away
  }
}

void InitConsole() {
  ResetInput(0);
  // Keystrokes typed before the engine was ready belong to nobody.
  if (ConsoleInput) tcflush(InputFd, TCIFLUSH);
  // A GUI that closes its end of the pipe must not kill the engine mid-write.
  signal(SIGPIPE, SIG_IGN);
}

void SetInputDescriptor(int fd) { ResetInput(fd); }

void WriteRaw(const char* bytes, int count) {
  while (count > 0) {
    const ssize_t put = write(1, bytes, size_t(count));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the reader is gone; nothing useful is left to do
    bytes += put;
    count -= int(put);
  }
}

void WaitForInput(int timeoutMs) {
  if (InputAvailable() > 0 || Input.Closed) return;
  pollfd pfd{InputFd, POLLIN, 0};
  poll(&pfd, 1, timeoutMs < 0 ? -1 : timeoutMs);  // EINTR just ends the wait early
}

u32 TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return u32(u64(ts.tv_sec) * 1000u + u64(ts.tv_nsec) / 1000000u);
}

#endif
