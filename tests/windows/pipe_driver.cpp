// The Windows program as a Windows GUI drives it: anonymous pipes from
// CreatePipe, the program started with CreateProcess, lines written to its
// input and its output read with deadlines. Run under Wine by CTest with the
// path of Vexal5.exe; prints one line per check and exits 1 on any failure.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/uci.h"
#include "io/console.h"
#include "movegen/legalmoves.h"
#include "../uci_reply.h"
#include "store/tablebase.h"

namespace {

// Wine starts a process in a good part of a second and its scheduling is
// coarse, so the deadlines are generous; they only catch a hung engine.
constexpr int Reply = 3000;

DWORD Now() { return GetTickCount(); }

class Engine {
 public:
  ~Engine() {
    if (process_ != nullptr) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, 5000);
      CloseHandle(process_);
    }
    CloseInput();
    if (fromChild_ != nullptr) CloseHandle(fromChild_);
  }

  // The input is a pipe the driver writes to, or the file given, which
  // can be neither peeked nor counted.
  bool Start(const std::string& path, const std::string& arguments = "", const char* inputFile = nullptr) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (inputFile != nullptr) {
      childIn = CreateFileA(inputFile, GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
      if (childIn == INVALID_HANDLE_VALUE) return false;
    } else if (!CreatePipe(&childIn, &toChild_, &inherit, 0)) {
      return false;
    }
    if (!CreatePipe(&fromChild_, &childOut, &inherit, 0)) return false;
    // Only the child's ends may be inherited, or the child would hold its
    // own input open and never see it close.
    if (toChild_ != nullptr) SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string command = "\"" + path + "\"" + arguments;  // a GUI gives none
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &info);
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!started) return false;
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    return true;
  }

  void Send(const std::string& bytes) {
    DWORD put = 0;
    for (size_t done = 0; done < bytes.size(); done += put)
      if (!WriteFile(toChild_, bytes.data() + done, DWORD(bytes.size() - done), &put, nullptr) || put == 0) return;
  }

  // Everything the engine writes within ms milliseconds, byte for byte.
  std::string RawWithin(int ms) {
    const DWORD start = Now();
    while (Now() - start < DWORD(ms) && Fill()) {
    }
    std::string text;
    text.swap(buffer_);
    return text;
  }

  // Bytes up to and including the first occurrence of end, or what came
  // before the deadline (so a mismatch shows what the engine did write).
  std::string RawUntil(const std::string& end, int ms) {
    const DWORD start = Now();
    size_t at;
    while ((at = buffer_.find(end)) == std::string::npos && Now() - start < DWORD(ms) && Fill()) {
    }
    if (at == std::string::npos) at = buffer_.size();
    else at += end.size();
    std::string text = buffer_.substr(0, at);
    buffer_.erase(0, at);
    return text;
  }

  // The next line without its line feed; empty when none came in time.
  std::string Line(int ms) {
    const std::string raw = RawUntil("\n", ms);
    return raw.empty() || raw.back() != '\n' ? std::string() : raw.substr(0, raw.size() - 1);
  }

  // Reads lines until one starts with prefix; the lines before it must all
  // start with "info ". Returns that line, or empty.
  std::string AwaitLine(const std::string& prefix, int ms, std::string& stray) {
    const DWORD start = Now();
    while (Now() - start < DWORD(ms)) {
      const std::string line = Line(int(ms - (Now() - start)));
      if (line.rfind(prefix, 0) == 0) return line;
      if (!line.empty() && line.rfind("info ", 0) != 0) stray = line;
    }
    return std::string();
  }

  // The exit code when the process ends within ms, else -1.
  int EndsWithin(int ms) {
    if (WaitForSingleObject(process_, DWORD(ms)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return int(code);
  }

  void CloseInput() {
    if (toChild_ != nullptr) CloseHandle(toChild_);
    toChild_ = nullptr;
  }

 private:
  // Waits a millisecond at a time for output; false once the output ended.
  bool Fill() {
    DWORD waiting = 0;
    if (!PeekNamedPipe(fromChild_, nullptr, 0, nullptr, &waiting, nullptr)) return false;
    if (waiting == 0) {
      Sleep(1);
      return true;
    }
    char chunk[4096];
    DWORD got = 0;
    const DWORD want = waiting < sizeof chunk ? waiting : DWORD(sizeof chunk);
    if (!ReadFile(fromChild_, chunk, want, &got, nullptr)) return false;
    buffer_.append(chunk, got);
    return true;
  }

  HANDLE process_ = nullptr;
  HANDLE toChild_ = nullptr;
  HANDLE fromChild_ = nullptr;
  std::string buffer_;
};

std::string Program;
int Failures = 0;

void Check(bool ok, const std::string& what, const std::string& detail = "") {
  const bool shown = !ok && !detail.empty();
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), shown ? ": " : "", shown ? detail.c_str() : "");
  std::fflush(stdout);
  if (!ok) Failures++;
}

std::string Shown(const std::string& bytes) {
  std::string s;
  for (char c : bytes) {
    if (c == '\r') s += "\\r";
    else if (c == '\n') s += "\\n";
    else s += c;
  }
  return s.size() > 300 ? s.substr(0, 300) + "..." : s;
}

// Whether "bestmove M..." names a legal move after the position line.
bool LegalBestMove(const std::string& positionLine, const std::string& bestLine) {
  static TBoard board;
  if (bestLine.rfind("bestmove ", 0) != 0) return false;
  const std::string rest = bestLine.substr(9);
  HandleCommand(positionLine, board);
  return FindLegalMove(board, rest.substr(0, rest.find(' '))) != 0;
}

const std::string Tag = sizeof(void*) == 8 ? "(64)" : "(32)";

void Identification() {
  Engine e;
  Check(e.Start(Program), "the program starts from CreateProcess");
  Check(e.RawWithin(300).empty(), "silent until the first command");
  e.Send("uci\n");
  const std::string expected = ExpectedUciReply();
  const std::string got = e.RawUntil("uciok\n", Reply);
  Check(got == expected, "the uci reply byte for byte, " + Tag, Shown(got));
  e.Send("isready\n");
  const std::string ready = e.RawUntil("\n", Reply);
  Check(ready == "readyok\n", "isready gets readyok and one line feed", Shown(ready));
  e.Send("position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1\nfv\n");
  const std::string fv = e.RawUntil("\n", Reply);
  bool bare = fv.size() >= 3 && fv.compare(fv.size() - 2, 2, "\r\n") == 0;
  for (size_t i = 0; bare && i + 2 < fv.size(); i++) bare = (fv[i] >= '0' && fv[i] <= '9') || (i == 0 && fv[i] == '-');
  Check(bare && std::atoi(fv.c_str()) > 500, "fv is a bare number ended by exactly CR LF", Shown(fv));
  e.Send("eval\n");
  const std::string eval = e.RawUntil("\n", Reply);
  Check(eval.rfind("Score = ", 0) == 0 && eval.find('\r') == std::string::npos, "eval ends with a line feed alone",
        Shown(eval));
  e.Send("quit\n");
  Check(e.EndsWithin(Reply) == 0, "quit ends the program with code 0");
}

void Searches() {
  Engine e;
  Check(e.Start(Program), "the program starts");
  std::string stray;
  e.Send("position startpos moves e2e4\ngo wtime 3000 btime 3000\n");
  const DWORD sent = Now();
  const std::string best = e.AwaitLine("bestmove ", 3000 / 4 + Reply, stray);
  const DWORD took = Now() - sent;
  Check(LegalBestMove("position startpos moves e2e4", best) && stray.empty(),
        "a timed go answers a legal move (" + std::to_string(took) + " ms)", best + " " + stray);

  e.Send("position startpos\ngo infinite\n");
  const std::string early = e.AwaitLine("bestmove", 1000, stray);
  Check(early.empty(), "go infinite does not answer on its own", early);
  // A GUI may ask "isready" at any time; a search must not leave it waiting.
  e.Send("isready\n");
  const DWORD asked = Now();
  const std::string ready = e.AwaitLine("readyok", Reply, stray);
  Check(ready == "readyok" && stray.empty(),
        "isready during go infinite is answered (" + std::to_string(Now() - asked) + " ms)", ready + " " + stray);
  e.Send("stop\n");
  const DWORD stopped = Now();
  const std::string answer = e.AwaitLine("bestmove ", Reply, stray);
  Check(LegalBestMove("position startpos", answer),
        "stop ends go infinite with a legal move (" + std::to_string(Now() - stopped) + " ms)", answer);

  // A GUI on Windows may end its lines with CR LF: each then comes with an
  // empty line, which is ignored.
  e.Send("isready\r\nisready\r\n");
  const std::string twice = e.RawUntil("readyok\nreadyok\n", Reply);
  Check(twice == "readyok\nreadyok\n", "CR LF lines are read, the empty lines ignored", Shown(twice));

  e.Send("isre");
  const std::string half = e.RawWithin(300);
  e.Send("ady\n");
  const std::string whole = e.RawUntil("\n", Reply);
  Check(half.empty() && whole == "readyok\n", "a line sent in two pieces is read once whole",
        Shown(half) + " / " + Shown(whole));

  // Nothing in the tail of a long line runs: up to the bound it is one
  // line, which starts with no command; a longer one is dropped whole.
  for (const int pad : {8192, MaxInputLine - 7, MaxInputLine + 1, 3 * MaxInputLine}) {
    for (const char* tail : {"isready", "quit", "go infinite"}) {
      e.Send(std::string(size_t(pad), 'x') + tail + "\nisready\n");
      const std::string one = e.RawUntil("readyok\n", Reply) + e.RawWithin(100);
      Check(one == "readyok\n", "nothing of the tail of a line of " + std::to_string(pad) + " bytes and " + tail + " runs",
            Shown(one));
    }
  }

  e.Send("quit\r\n");
  Check(e.EndsWithin(Reply) == 0, "quit with CR LF ends the program with code 0");
}

// A legal game as long as wanted: the knights go out and back.
std::string KnightShuffle(int moves, bool kingside = true) {
  static const char* const cycles[2][4] = {{"b1c3", "b8c6", "c3b1", "c6b8"}, {"g1f3", "g8f6", "f3g1", "f6g8"}};
  std::string text;
  for (int i = 0; i < moves; i++) text += std::string(" ") + cycles[kingside][i % 4];
  return text;
}

// Position lines of thousands of moves are read whole: the moves the game
// history holds are played, the rest ignored, and the side to move answers.
void LongPositionLines() {
  Engine e;
  Check(e.Start(Program), "the program starts");
  const std::string tail = " e2e4 e7e5 g1f3 d7d6";
  const std::string tailPosition = "position fen rnbqkbnr/ppp2ppp/3p4/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3";
  e.Send(tailPosition + "\neval\n");
  const std::string expected = e.Line(Reply);
  const struct {
    int moves;
    std::string line;
  } cases[] = {
      {3900, "position startpos moves" + KnightShuffle(3896) + tail},
      {5000, "position startpos moves" + KnightShuffle(3964) + tail + " f1c4 f8e7" + KnightShuffle(1030, false)},
  };
  for (const auto& c : cases) {
    e.Send(c.line + "\neval\ngo wtime 1000 btime 1000\n");
    const std::string eval = e.Line(Reply);
    std::string stray;
    const std::string best = e.AwaitLine("bestmove ", 1000 + Reply, stray);
    Check(eval == expected && LegalBestMove(tailPosition, best),
          "a position line of " + std::to_string(c.moves) + " moves plays the first " +
              std::to_string(c.moves < MaxGameMoves ? c.moves : MaxGameMoves),
          eval + " / " + expected + " / " + best);
  }
  e.Send("quit\n");
  Check(e.EndsWithin(Reply) == 0, "quit ends the program with code 0");
}

// A file as standard input can be neither peeked nor counted; a thread
// reads it, so the search hears "stop" from it, and its end ends the
// program. The commands for the search lie far behind "go infinite", beyond
// what one read before the search takes in.
void FileInput() {
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "vxl", 0, path);
  const std::string commands =
      "position startpos\ngo infinite\n" + std::string(4 * InputBufferSize, 'x') + "\nisready\nstop\nisready\n";
  const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put = 0;
  WriteFile(file, commands.data(), DWORD(commands.size()), &put, nullptr);
  CloseHandle(file);
  {
    Engine e;
    Check(e.Start(Program, "", path), "the program starts with a file as its input");
    std::string stray;
    const std::string ready = e.AwaitLine("readyok", Reply, stray);
    const std::string best = e.AwaitLine("bestmove ", Reply, stray);
    const std::string again = e.Line(Reply);
    const int code = e.EndsWithin(Reply);
    Check(ready == "readyok" && LegalBestMove("position startpos", best) && again == "readyok" && code == 0,
          "from a file, isready and stop reach a search, and the end of the file ends the program",
          ready + " / " + best + " / " + again + " / exit " + std::to_string(code));
  }
  DeleteFileA(path);
}

// A short search under a clock ends before its first printed iteration;
// it still reports its last finished one, whose line starts with its move.
void FinalInfoLine() {
  Engine e;
  Check(e.Start(Program), "the program starts");
  for (const char* clock : {"30", "100"}) {
    e.Send(std::string("position startpos moves e2e4\ngo wtime ") + clock + " btime " + clock + "\n");
    std::string info, line;
    while (!(line = e.Line(Reply)).empty() && line.rfind("bestmove ", 0) != 0)
      if (line.rfind("info depth ", 0) == 0) info = line;
    const std::string move = line.size() > 9 ? line.substr(9, line.find(' ', 9) - 9) : "?";
    const size_t pv = info.find(" pv ");
    // The line's first move, followed by the next move or the line's end.
    const std::string first = pv == std::string::npos ? "" : info.substr(pv + 4, info.find(' ', pv + 4) - pv - 4);
    Check(pv != std::string::npos && first == move,
          std::string("a search of a ") + clock + " ms clock reports its move in an info line", info + " / " + line);
  }
  e.Send("quit\n");
  Check(e.EndsWithin(Reply) == 0, "quit ends the program with code 0");
}

// "quit" ends the program at any time: a search stops and answers first.
void QuitDuringASearch() {
  for (const char* go : {"go infinite\n", "go ponder wtime 60000 btime 60000\n"}) {
    Engine e;
    Check(e.Start(Program), "the program starts");
    e.Send(go);
    Sleep(300);
    e.Send("quit\n");
    const DWORD sent = Now();
    std::string stray;
    const std::string best = e.AwaitLine("bestmove ", Reply, stray);
    const int code = e.EndsWithin(Reply);
    Check(LegalBestMove("position startpos", best) && stray.empty() && code == 0,
          std::string("quit during ") + std::string(go).substr(0, std::string(go).size() - 1) +
              " answers and ends the program (" + std::to_string(Now() - sent) + " ms)",
          best + " " + stray + " exit " + std::to_string(code));
  }
}

void EndOfInput() {
  {
    Engine e;
    Check(e.Start(Program), "the program starts");
    e.CloseInput();
    const int code = e.EndsWithin(Reply);
    Check(code == 0, "closing the pipe ends the idle program with code 0", std::to_string(code));
  }
  {
    Engine e;
    Check(e.Start(Program), "the program starts");
    e.Send("go infinite\n");
    Sleep(300);
    e.CloseInput();
    std::string stray;
    const std::string best = e.AwaitLine("bestmove ", Reply, stray);
    const int code = e.EndsWithin(Reply);
    Check(!best.empty() && code == 0, "closing the pipe stops a search like quit and ends the program",
          best + " exit " + std::to_string(code));
  }
  {
    Engine e;
    Check(e.Start(Program), "the program starts");
    e.Send("uci");
    const std::string before = e.RawWithin(300);
    e.CloseInput();
    const std::string after = e.RawUntil("uciok\n", Reply);
    Check(before.empty() && after.find("uciok\n") != std::string::npos && e.EndsWithin(Reply) == 0,
          "a last line without its line end is read when the pipe closes", Shown(before) + " / " + Shown(after));
  }
}

// The developer modes write through the C streams, which must not turn a
// line feed into CR LF either.
void CommandLineModes() {
  Engine e;
  Check(e.Start(Program, " --version"), "the program starts with --version");
  const std::string version = e.RawUntil("\n", Reply);
  Check(version == "Vexal 5.2.0" + Tag + "\n" && e.EndsWithin(Reply) == 0,
        "--version ends its line with a line feed alone", Shown(version));

  // Refusals go to standard error with their exit code; standard output
  // stays empty. The bench takes only regular files of positions.
  char folder[MAX_PATH], junk[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "vxl", 0, junk);
  const std::string lines = "# no position\nxx\n" + std::string(2000, 'k') + "\n";
  const HANDLE file = CreateFileA(junk, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put = 0;
  WriteFile(file, lines.data(), DWORD(lines.size()), &put, nullptr);
  CloseHandle(file);
  std::string directory = folder;
  if (!directory.empty() && directory.back() == '\\') directory.pop_back();  // \" would escape the quote
  const struct {
    std::string arguments;
    int code;
  } refusals[] = {
      {"perft", 2},
      {"perft 99", 2},
      {"perft 2 8/8/8/8/8/8/8/8 w - - 0 1", 1},
      {"bench 0", 2},
      {"bench 2 \"" + directory + "\"", 2},
      {"bench 2 \"" + std::string(junk) + "\"", 2},
  };
  for (const auto& r : refusals) {
    Engine m;
    const bool started = m.Start(Program, " " + r.arguments);
    const std::string out = m.RawWithin(500);
    const int code = m.EndsWithin(Reply);
    std::string what = "\"" + r.arguments;
    what += "\" is refused with code " + std::to_string(r.code);
    Check(started && out.empty() && code == r.code, what, Shown(out) + " exit " + std::to_string(code));
  }
  DeleteFileA(junk);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pipe_driver PATH_TO_Vexal5.exe\n");
    return 2;
  }
  Program = argv[1];
  InitTables();
  Identification();
  Searches();
  LongPositionLines();
  FileInput();
  FinalInfoLine();
  QuitDuringASearch();
  EndOfInput();
  CommandLineModes();
  std::printf("%s: %d failure(s)\n", Failures ? "FAILED" : "passed", Failures);
  return Failures ? 1 : 0;
}
