// A child process driven through pipes, the way a GUI drives an engine:
// lines go to its standard input, and its standard output is read line by
// line with a deadline so that a silent or hung engine fails a test instead
// of blocking it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

// Timeouts and allowed delays stretch in builds that run many times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
constexpr int SlowFactor = 8;
#else
constexpr int SlowFactor = 1;
#endif

inline long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class EngineProcess {
 public:
  EngineProcess() = default;
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;
  ~EngineProcess() { Kill(); }

  // addressSpace, when not 0, limits the child's address space in bytes, as
  // a machine with that little memory would.
  bool Start(const std::string& path, const std::vector<std::string>& args = {}, long long addressSpace = 0) {
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0) return false;
    if (pipe(out) != 0) {
      close(in[0]);
      close(in[1]);
      return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
      if (addressSpace > 0) {
        const rlimit limit{rlim_t(addressSpace), rlim_t(addressSpace)};
        setrlimit(RLIMIT_AS, &limit);
      }
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(path.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    return pid_ > 0;
  }

  void SendRaw(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(toChild_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }
  void Send(const std::string& line) { SendRaw(line + "\n"); }

  // The next output line without its line feed (a carriage return stays);
  // false when none arrives within timeoutMs or the output has ended.
  bool ReadLine(std::string& line, int timeoutMs) {
    const long long deadline = NowMs() + timeoutMs;
    for (;;) {
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      const long long left = deadline - NowMs();
      if (left <= 0 || !Fill(int(left))) return false;
    }
  }

  // Reads lines until one starts with prefix; the lines before it are kept
  // in skipped when given.
  bool WaitFor(const std::string& prefix, std::string& line, int timeoutMs,
               std::vector<std::string>* skipped = nullptr) {
    const long long deadline = NowMs() + timeoutMs;
    std::string l;
    for (;;) {
      const long long left = deadline - NowMs();
      if (left <= 0 || !ReadLine(l, int(left))) return false;
      if (l.rfind(prefix, 0) == 0) {
        line = l;
        return true;
      }
      if (skipped) skipped->push_back(l);
    }
  }

  // Everything the engine writes within ms milliseconds.
  std::vector<std::string> Collect(int ms) {
    std::vector<std::string> lines;
    const long long deadline = NowMs() + ms;
    std::string l;
    for (long long left; (left = deadline - NowMs()) > 0;) {
      if (ReadLine(l, int(left)))
        lines.push_back(l);
      else if (!Running())
        break;
    }
    return lines;
  }

  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    if (r == pid_) {
      exitStatus_ = status;
      pid_ = -1;
    }
    return false;
  }

  // Everything the engine writes within ms milliseconds, byte for byte.
  std::string RawOutputWithin(int ms) {
    const long long deadline = NowMs() + ms;
    for (long long left = ms; left > 0 && Fill(int(left)); left = deadline - NowMs()) {
    }
    if (ms <= 0) Fill(0);
    std::string text;
    text.swap(buffer_);
    return text;
  }

  // True when the process has ended on its own within ms milliseconds; it
  // is left running otherwise.
  bool EndsWithin(int ms) {
    const long long deadline = NowMs() + ms;
    while (Running()) {
      if (NowMs() > deadline) return false;
      usleep(5000);
    }
    return true;
  }

  // The exit code of an ended process, -1 when a signal ended it.
  int ExitCode() const { return WIFEXITED(exitStatus_) ? WEXITSTATUS(exitStatus_) : -1; }

  // Waits for the process to end on its own; its exit code, or -1 when it
  // was still running after timeoutMs (it is then killed) or died of a signal.
  int WaitExit(int timeoutMs) {
    const long long deadline = NowMs() + timeoutMs;
    while (Running()) {
      if (NowMs() > deadline) {
        Kill();
        return -1;
      }
      usleep(5000);
    }
    return ExitCode();
  }

  void CloseInput() {
    if (toChild_ >= 0) close(toChild_);
    toChild_ = -1;
  }

  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &exitStatus_, 0);
      pid_ = -1;
    }
    CloseInput();
    if (fromChild_ >= 0) close(fromChild_);
    fromChild_ = -1;
  }

 private:
  bool Fill(int timeoutMs) {
    pollfd p{fromChild_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(fromChild_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  int exitStatus_ = 0;
  std::string buffer_;
};
