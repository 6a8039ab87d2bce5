// The built engine as a child process on pipes, as a GUI runs it. Every
// wait has a deadline, so a hung engine fails a test instead of hanging it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

inline long long MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

struct TPipeChild {
  pid_t Pid = -1;
  int ToChild = -1, FromChild = -1;
  int ExitStatus = -1;  // exit code once reaped, -1 before, -2 when killed

  explicit TPipeChild(const char* path) {
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      execl(path, path, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    ToChild = in[1];
    FromChild = out[0];
  }
  ~TPipeChild() {
    if (ToChild >= 0) close(ToChild);
    if (Pid > 0 && ExitStatus == -1) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    if (FromChild >= 0) close(FromChild);
  }

  void Send(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(ToChild, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }
  void CloseInput() {
    close(ToChild);
    ToChild = -1;
  }

  // Everything the child writes within ms milliseconds.
  std::string OutputWithin(int ms) {
    std::string text;
    const long long deadline = MonotonicMs() + ms;
    for (long long left = ms; left > 0; left = deadline - MonotonicMs()) {
      pollfd pfd{FromChild, POLLIN, 0};
      if (poll(&pfd, 1, int(left)) <= 0) break;
      char chunk[4096];
      const ssize_t n = read(FromChild, chunk, sizeof chunk);
      if (n <= 0) break;
      text.append(chunk, size_t(n));
    }
    return text;
  }

  // True when the child has ended within ms milliseconds (ExitStatus set).
  bool EndsWithin(int ms) {
    const long long deadline = MonotonicMs() + ms;
    do {
      int status = 0;
      if (waitpid(Pid, &status, WNOHANG) == Pid) {
        ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        return true;
      }
      usleep(5000);
    } while (MonotonicMs() < deadline);
    return false;
  }
};
