// The input layer on a real pipe, in-process and through the built engine:
// complete lines only, CR LF, long lines whole and overlong ones dropped,
// end of input, trimming, and the command loop's exits.
#include <gtest/gtest.h>


#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "io/console.h"
#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include "engine_process.h"
#endif

namespace {

// A pipe whose read end feeds the console layer.
struct TFeed {
  int Fd[2] = {-1, -1};
  TFeed() {
    EXPECT_EQ(pipe(Fd), 0);
    SetInputDescriptor(Fd[0]);
  }
  ~TFeed() {
    SetInputDescriptor(0);
    if (Fd[1] >= 0) close(Fd[1]);
    close(Fd[0]);
  }
  void Put(const std::string& bytes) { ASSERT_EQ(write(Fd[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void End() {
    close(Fd[1]);
    Fd[1] = -1;
  }
};

TEST(InputLayer, OnlyCompleteLinesAreAnnounced) {
  TFeed feed;
  EXPECT_EQ(InputAvailable(), 0);
  feed.Put("qui");
  EXPECT_EQ(InputAvailable(), 0);
  feed.Put("t\ngo\n");
  ASSERT_EQ(InputAvailable(), 5);
  EXPECT_EQ(ReadLine(5), "quit");
  ASSERT_EQ(InputAvailable(), 3);
  EXPECT_EQ(ReadLine(3), "go");
  EXPECT_EQ(InputAvailable(), 0);
  EXPECT_FALSE(InputEnded());
}

TEST(InputLayer, CarriageReturnEndsALineAndLineFeedGivesAnEmptyOne) {
  TFeed feed;
  feed.Put("isready\r\n");
  ASSERT_EQ(InputAvailable(), 8);
  EXPECT_EQ(ReadLine(8), "isready");
  ASSERT_EQ(InputAvailable(), 1);
  EXPECT_EQ(ReadLine(1), "");
  EXPECT_EQ(InputAvailable(), 0);
}

// Feeds bytes in pieces no pipe refuses, taking every line announced
// after each piece; at the end, ends the input when asked to.
std::vector<std::string> LinesOf(const std::string& bytes, bool endInput) {
  TFeed feed;
  std::vector<std::string> lines;
  auto take = [&] {
    for (int n; (n = InputAvailable()) > 0;) lines.push_back(ReadLine(n));
  };
  for (size_t at = 0; at < bytes.size(); at += 4096) {
    feed.Put(bytes.substr(at, 4096));
    take();
  }
  if (endInput) {
    feed.End();
    take();
    EXPECT_TRUE(InputEnded());
  }
  return lines;
}

TEST(InputLayer, LongLinesAreReadWholeAndLongerOnesDropped) {
  const std::string longest(MaxInputLine, 'x'), tooLong(MaxInputLine + 1, 'x');
  const struct {
    const char* what;
    std::string bytes;
    bool endInput;
    std::vector<std::string> lines;
  } cases[] = {
      {"a line of the old 8192-byte buffer and more", std::string(8192, 'x') + "quit\n", false,
       {std::string(8192, 'x') + "quit"}},
      {"the longest line", longest + "\nisready\n", false, {longest, "isready"}},
      {"the longest line at end of input", longest, true, {longest}},
      {"one byte more", tooLong + "\nisready\n", false, {"isready"}},
      {"the longest line behind another", "stop\n" + longest + "\nuci\n", false, {"stop", longest, "uci"}},
      {"one byte more behind another", "stop\n" + tooLong + "\nuci\n", false, {"stop", "uci"}},
      {"one byte more at end of input", tooLong, true, {}},
      {"a command in the tail", tooLong + "quit\r\nstop\r\n", false, {"", "stop", ""}},
      {"many buffers long", std::string(5 * InputBufferSize, 'x') + " go infinite\nisready\n", false, {"isready"}},
      {"zero bytes", std::string(3 * InputBufferSize, '\0') + "\nstop\n", false, {"stop"}},
      {"two in a row", tooLong + "\n" + tooLong + "\ruci\n", false, {"uci"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LinesOf(c.bytes, c.endInput), c.lines) << c.what;
}

// A line that arrives slowly is announced only once its line end is there,
// and one that grows too long on the way is dropped whatever follows in it.
TEST(InputLayer, ALongLineArrivingInPieces) {
  TFeed feed;
  feed.Put(std::string(40000, 'x'));
  EXPECT_EQ(InputAvailable(), 0);
  feed.Put(std::string(20000, 'y'));
  EXPECT_EQ(InputAvailable(), 0);
  feed.Put("z\n");
  ASSERT_EQ(InputAvailable(), 60002);
  EXPECT_EQ(ReadLine(60002), std::string(40000, 'x') + std::string(20000, 'y') + "z");
  feed.Put(std::string(40000, 'x'));
  EXPECT_EQ(InputAvailable(), 0);
  feed.Put(std::string(40000, 'y'));
  EXPECT_EQ(InputAvailable(), 0);
  feed.Put("quit\nstop\n");
  ASSERT_EQ(InputAvailable(), 5);
  EXPECT_EQ(ReadLine(5), "stop");
}

// A file as the input. On Windows it can be neither peeked nor counted and
// a thread of the input layer reads it; the lines and the end of input must
// be those a pipe gives.
TEST(InputLayer, AFileAsInput) {
  const std::string path = testing::TempDir() + "vexal_file_input.txt";
  {
    std::ofstream out(path, std::ios::binary);
    out << "isready\n" << std::string(2 * InputBufferSize, 'x') << "quit\nstop\r\nquit";
  }
#if defined(_WIN32)
  const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
  const int fd = open(path.c_str(), O_RDONLY);
#endif
  ASSERT_GE(fd, 0);
  SetInputDescriptor(fd);
  std::vector<std::string> lines;
  const u32 start = TickCount();
  bool ended = false;
  while (!(ended = InputEnded()) && TickCount() - start < 10000) {
    const int n = InputAvailable();
    if (n > 0)
      lines.push_back(ReadLine(n));
    else
      WaitForInput(100);
  }
  SetInputDescriptor(0);
  close(fd);
  std::remove(path.c_str());
  EXPECT_TRUE(ended);
  EXPECT_EQ(lines, (std::vector<std::string>{"isready", "stop", "", "quit"}));
}

TEST(InputLayer, EndOfInputCompletesTheLastLine) {
  TFeed feed;
  feed.Put("stop\nquit");
  ASSERT_EQ(InputAvailable(), 5);
  EXPECT_EQ(ReadLine(5), "stop");
  EXPECT_EQ(InputAvailable(), 0);
  feed.End();
  ASSERT_EQ(InputAvailable(), 4);
  EXPECT_FALSE(InputEnded());
  EXPECT_EQ(ReadLine(4), "quit");
  EXPECT_EQ(InputAvailable(), 0);
  EXPECT_TRUE(InputEnded());
  WaitForInput(-1);  // must return at once once the input has ended
}

TEST(InputLayer, TrimmingAndZeroBytes) {
  struct Case {
    std::string bytes, line;
  };
  const Case cases[] = {
      {"  quit  \n", "quit"},
      {"\t\x01go infinite\x7f\x1f \n", "go infinite\x7f"},
      {"\xe9l\xe8ve\n", "\xe9l\xe8ve"},  // 8-bit text above 127 is kept
      {std::string("ab\0cd\n", 6), "ab"},
      {" \n", ""},
  };
  TFeed feed;
  for (const Case& c : cases) {
    feed.Put(c.bytes);
    const int n = InputAvailable();
    ASSERT_EQ(n, int(c.bytes.size()));
    EXPECT_EQ(ReadLine(n), c.line);
  }
  EXPECT_EQ(Trim(" \r\n"), "");
}

TEST(InputLayer, WaitReturnsWhenALineIsWaiting) {
  TFeed feed;
  feed.Put("go\n");
  const u32 start = TickCount();
  WaitForInput(10000);
  EXPECT_LT(TickCount() - start, 5000u);
  EXPECT_EQ(InputAvailable(), 3);
}

// The clock rules need milliseconds: a tick count moving in steps of 10-16
// ms (Windows' GetTickCount) would overrun short allowances. The smallest of
// a few observed steps is the clock's resolution, whatever the load.
TEST(Clock, MovesInMilliseconds) {
  u32 smallest = ~0u;
  for (int i = 0; i < 5; i++) {
    const u32 a = TickCount();
    u32 b;
    while ((b = TickCount()) == a) {
    }
    if (b - a < smallest) smallest = b - a;
  }
  EXPECT_LE(smallest, 2u);
}

TEST(OutputLayer, OneLineFeedPerLine) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const int saved = dup(1);
  dup2(out[1], 1);
  WriteLine("readyok");
  WriteLine("");
  dup2(saved, 1);
  close(saved);
  close(out[1]);
  char buffer[64];
  const ssize_t n = read(out[0], buffer, sizeof buffer);
  close(out[0]);
  EXPECT_EQ(std::string(buffer, size_t(n > 0 ? n : 0)), "readyok\n\n");
}

#if defined(_WIN32)
// A console delivers key events, not bytes. The test writes events into the
// console's queue itself; it needs a console (CTest gives it one through a
// pseudo-terminal) and is skipped without one unless VEXAL_REQUIRE_CONSOLE
// is set.
INPUT_RECORD Key(char c, WORD virtualKey, bool down) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  r.Event.KeyEvent.uChar.AsciiChar = c;
  return r;
}

TEST(ConsoleInput, OnlyAQueuedEnterMakesALine) {
  const HANDLE console = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
    if (std::getenv("VEXAL_REQUIRE_CONSOLE")) FAIL() << "no console attached";
    GTEST_SKIP() << "no console attached";
  }
  // The start-up set-up: mouse and window events off, line input and echo on.
  EXPECT_EQ(mode & (ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT), 0u) << std::hex << mode;
  EXPECT_EQ(mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  FlushConsoleInputBuffer(console);
  SetInputDescriptor(_open_osfhandle(reinterpret_cast<intptr_t>(console), 0));
  auto put = [&](std::initializer_list<INPUT_RECORD> events) {
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputA(console, events.begin(), DWORD(events.size()), &written));
  };
  INPUT_RECORD focus{};
  focus.EventType = FOCUS_EVENT;
  // Keystrokes and a focus event are many events but no line: a read now
  // would block until Enter.
  put({Key('g', 'G', true), Key('g', 'G', false), focus, Key('o', 'O', true), Key('o', 'O', false)});
  EXPECT_EQ(InputAvailable(), 0);
  put({Key('\r', VK_RETURN, false)});  // a key-up of Enter is not Enter pressed
  EXPECT_EQ(InputAvailable(), 0);
  put({Key('\r', VK_RETURN, true), Key('\r', VK_RETURN, false)});
  ASSERT_EQ(InputAvailable(), 3);  // the console hands over "go" CR LF
  EXPECT_EQ(ReadLine(3), "go");
  ASSERT_EQ(InputAvailable(), 1);
  EXPECT_EQ(ReadLine(1), "");
  EXPECT_EQ(InputAvailable(), 0);
  EXPECT_FALSE(InputEnded());
  FlushConsoleInputBuffer(console);
  SetInputDescriptor(0);
}
#endif

// The engine started with fork: on Windows the Windows driver checks the
// same through the built program.
#if !defined(_WIN32)

// The built engine: silent at start, quits only on the exact word, ends
// with its input, and never hangs.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int Patience = 20000;
#else
constexpr int Patience = 5000;
#endif

TEST(EngineInput, SilentAtStartAndEndsWithItsInput) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Start(VEXAL_BINARY));
  EXPECT_EQ(engine.RawOutputWithin(300), "");
  engine.CloseInput();
  ASSERT_TRUE(engine.EndsWithin(Patience));
  EXPECT_EQ(engine.ExitCode(), 0);
}

TEST(EngineInput, QuitLines) {
  const std::string quitting[] = {"quit\n", "  quit  \n", "quit\r\n", "\r\n\r\n  \r\nquit\r\n",
                                  std::string(9000, 'x') + "\nquit\n",
                                  std::string(MaxInputLine + 1, 'x') + "\nquit\n"};
  for (const std::string& input : quitting) {
    EngineProcess engine;
  ASSERT_TRUE(engine.Start(VEXAL_BINARY));
    engine.SendRaw(input);
    ASSERT_TRUE(engine.EndsWithin(Patience)) << input.substr(0, 20);
    EXPECT_EQ(engine.ExitCode(), 0);
    EXPECT_EQ(engine.RawOutputWithin(0), "");
  }
}

TEST(EngineInput, LinesThatDoNotQuit) {
  const std::string staying[] = {"QUIT\n", "quit now\n", "qu it\n", "quit", std::string(8192, 'x') + "quit\n",
                                 std::string(MaxInputLine, 'x') + "quit\n", std::string(InputBufferSize, 'x') + "quit\n"};
  for (const std::string& input : staying) {
    EngineProcess engine;
  ASSERT_TRUE(engine.Start(VEXAL_BINARY));
    engine.SendRaw(input);
    EXPECT_FALSE(engine.EndsWithin(300)) << input.substr(0, 20);
    engine.SendRaw("\nquit\n");
    ASSERT_TRUE(engine.EndsWithin(Patience)) << input.substr(0, 20);
    EXPECT_EQ(engine.ExitCode(), 0);
  }
}

// Whatever command a long line carries in its tail, none of it runs: a
// line up to the bound is one line, which starts with no command, and a
// longer one is dropped. The eval and the readyok after it are the next
// two lines, so nothing was answered, searched, reset or quit.
TEST(EngineInput, NothingOfTheTailOfALongLineRuns) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Start(VEXAL_BINARY));
  engine.Send("position startpos moves e2e4");
  engine.Send("eval");
  std::string score;
  ASSERT_TRUE(engine.ReadLine(score, Patience));
  ASSERT_NE(score, "Score = 10") << "the position must evaluate unlike the start position";
  const char* const tails[] = {"quit", "go infinite", "isready", "uci", "eval", "position startpos", "ucinewgame"};
  const int pads[] = {8192, 8192 + 5000, MaxInputLine + 1, 5 * MaxInputLine};
  for (const char* tail : tails) {
    for (int pad : pads) {
      engine.SendRaw(std::string(size_t(pad), 'x') + tail + (pad % 2 ? "\r\n" : "\n"));
      engine.Send("eval");
      engine.Send("isready");
      std::string first, second;
      ASSERT_TRUE(engine.ReadLine(first, Patience)) << pad << " + " << tail;
      ASSERT_TRUE(engine.ReadLine(second, Patience)) << pad << " + " << tail;
      EXPECT_EQ(first, score) << pad << " + " << tail;
      EXPECT_EQ(second, "readyok") << pad << " + " << tail;
    }
  }
  engine.Send("quit");
  EXPECT_EQ(engine.WaitExit(Patience), 0);
}

TEST(EngineInput, ALineInTwoPieces) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Start(VEXAL_BINARY));
  engine.SendRaw("qu");
  EXPECT_FALSE(engine.EndsWithin(300));
  engine.SendRaw("it\n");
  ASSERT_TRUE(engine.EndsWithin(Patience));
  EXPECT_EQ(engine.ExitCode(), 0);
}

TEST(EngineInput, AnUnterminatedLastLineCountsAtEndOfInput) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Start(VEXAL_BINARY));
  engine.SendRaw("quit");
  EXPECT_FALSE(engine.EndsWithin(300));
  engine.CloseInput();
  ASSERT_TRUE(engine.EndsWithin(Patience));
  EXPECT_EQ(engine.ExitCode(), 0);
}

#endif

}  // namespace
