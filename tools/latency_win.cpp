// How fast the Windows program answers a GUI during a search, through the
// anonymous pipes a Windows GUI gives it: the Windows side of latency.py.
// Build: x86_64-w64-mingw32-g++-posix -O2 -static -o latency_win.exe latency_win.cpp
// Run:   wine latency_win.exe PATH\TO\Vexal5.exe [TRIALS]
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

HANDLE toChild = nullptr, fromChild = nullptr;
// Bytes read from the engine but not yet consumed as whole lines; a partial line stays here
// between WaitFor calls.
std::string buffer;

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

void Send(const std::string& line) {
  const std::string text = line + "\n";
  DWORD put = 0;
  WriteFile(toChild, text.data(), DWORD(text.size()), &put, nullptr);
}

// Consumes output up to and including the first line that starts with prefix, dropping the lines
// before it, such as search info. Returns false once the pipe closes or a read fails.
bool WaitFor(const std::string& prefix) {
  for (;;) {
    // Buffered lines go first, since ReadFile would block if the answer had already arrived with
    // an earlier chunk.
    for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
      const std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      if (line.rfind(prefix, 0) == 0) return true;
    }
    char chunk[65536];
    DWORD got = 0;
    if (!ReadFile(fromChild, chunk, sizeof chunk, &got, nullptr) || got == 0) return false;
    buffer.append(chunk, got);
  }
}

double Timed(const std::string& command, const std::string& answer) {
  const double start = NowMs();
  Send(command);
  WaitFor(answer);
  return NowMs() - start;
}

// Takes the samples by value, so sorting leaves the caller's order alone. With 1000 samples the
// median is v[500], and p99 is v[989], from 999 * 0.99 + 0.5 = 989.51 cut to an integer.
void Report(const char* name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const double median = v[v.size() / 2];
  const double p99 = v[std::min(v.size() - 1, size_t(double(v.size() - 1) * 0.99 + 0.5))];
  std::printf("%-10s median %7.3f ms   p99 %7.3f ms   (%zu trials)\n", name, median, p99, v.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: latency_win ENGINE.exe [TRIALS]\n");
    return 2;
  }
  const int trials = argc > 2 ? std::atoi(argv[2]) : 1000;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childIn = nullptr, childOut = nullptr;
  if (!CreatePipe(&childIn, &toChild, &inherit, 0) || !CreatePipe(&fromChild, &childOut, &inherit, 0)) return 1;
  // Both ends of each pipe were created inheritable. The parent's ends must not reach the child,
  // or it would hold a writer to its own input open and never see end of file there.
  SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childIn;
  startup.hStdOutput = childOut;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::string command = std::string("\"") + argv[1] + "\"";
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return 1;
  // With the parent's copies of the child's ends closed, ReadFile fails when the engine exits
  // instead of waiting forever.
  CloseHandle(childIn);
  CloseHandle(childOut);
  Send("uci");
  WaitFor("uciok");
  Send("isready");
  WaitFor("readyok");
  Send("position startpos");
  Send("go infinite");
  Sleep(50);
  std::vector<double> ready, stop, hit;
  // One infinite search runs through all these trials, so each answer comes from a busy engine.
  for (int i = 0; i < trials; i++) ready.push_back(Timed("isready", "readyok"));
  Send("stop");
  // This bestmove must be consumed here, or the first stop trial would match it and end too early.
  WaitFor("bestmove");
  for (int i = 0; i < trials; i++) {
    Send("go infinite");
    // The search gets going before the clock starts, so the pause is not part of the sample.
    Sleep(10);
    stop.push_back(Timed("stop", "bestmove"));
  }
  for (int i = 0; i < trials; i++) {
    Send("go ponder wtime 40 btime 40");
    Sleep(10);
    // The sample includes any thinking the engine still does on its 40 ms clock after the hit.
    hit.push_back(Timed("ponderhit", "bestmove"));
  }
  Send("quit");
  WaitForSingleObject(process.hProcess, 10000);
  Report("isready", ready);
  Report("stop", stop);
  Report("ponderhit", hit);
  return 0;
}
