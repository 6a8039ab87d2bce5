// The Windows half of the console layer. Standard input is a console, a
// pipe, or something that can be neither counted nor peeked (a file, or a
// pipe Wine hands over from a Linux process). The first two are read only
// when a complete line is known to be waiting; the last one by a thread of
// its own with blocking reads, which stages what it reads for the main
// thread, so that the search hears "stop" from it as from a pipe.
#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>

#include "io/console.h"
#include "io/input_buffer.h"

namespace {

// What goes through the C streams (the developer modes' tables, the usage
// text) is written as given, like every protocol line: in text mode each of
// its lines would end in CR LF. Set before main, as --help writes at once.
struct TBinaryStreams {
  TBinaryStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
  }
} BinaryStreams;

enum class Source { Console, Pipe, File };

HANDLE InputHandle = nullptr;
Source InputSource = Source::Pipe;
DWORD ConsoleMode = 0;

// Far more events than a line typed by hand produces.
constexpr DWORD MaxPeekedEvents = 4096;
INPUT_RECORD Events[MaxPeekedEvents];

// A console read asks for no more than this, as it always has (old
// consoles fail larger reads); a longer line comes in several reads.
constexpr int ConsoleReadSize = 8192;
// The last console read stopped inside a line: the console holds the rest
// and hands it over at once, with no Enter queued for it.
bool ConsoleLineUnfinished = false;

// The reader of input that can be neither peeked nor counted. The thread
// blocks in ReadFile and stages what it gets; only the main thread touches
// the shared input buffer, taking the staged bytes over under the lock.
// When the program ends, the process ends with the thread still in its
// read: nothing waits for it.
struct TReader {
  HANDLE Handle;
  CRITICAL_SECTION Lock;
  HANDLE Staged;     // auto-reset: bytes or the end of input have been staged
  HANDLE SpaceMade;  // auto-reset: the main thread took staged bytes over
  char Bytes[InputBufferSize];
  int Length;
  bool Ended;
  bool Abandoned;  // the input was pointed elsewhere; the thread only ends
};

TReader* Reader = nullptr;

DWORD WINAPI ReadInput(void* parameter) {
  TReader& r = *static_cast<TReader*>(parameter);
  char chunk[4096];
  for (;;) {
    EnterCriticalSection(&r.Lock);
    const int space = r.Abandoned ? -1 : InputBufferSize - r.Length;
    LeaveCriticalSection(&r.Lock);
    if (space < 0) return 0;
    if (space == 0) {
      WaitForSingleObject(r.SpaceMade, INFINITE);
      continue;
    }
    DWORD got = 0;
    const DWORD ask = DWORD(space < int(sizeof chunk) ? space : int(sizeof chunk));
    // No bytes is the end of input, and a failed read will not get better.
    const bool read = ReadFile(r.Handle, chunk, ask, &got, nullptr) && got > 0;
    EnterCriticalSection(&r.Lock);
    if (read) {
      std::memcpy(r.Bytes + r.Length, chunk, got);
      r.Length += int(got);
    } else {
      r.Ended = true;
    }
    LeaveCriticalSection(&r.Lock);
    SetEvent(r.Staged);
    if (!read) return 0;
  }
}

// Null when the thread cannot be had; the idle wait then reads by itself.
TReader* StartReader(HANDLE handle) {
  TReader* r = new TReader();
  r->Handle = handle;
  InitializeCriticalSection(&r->Lock);
  r->Staged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  r->SpaceMade = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = r->Staged && r->SpaceMade ? CreateThread(nullptr, 0, ReadInput, r, 0, nullptr) : nullptr;
  if (thread == nullptr) return nullptr;  // what was made stays: this happens once at most
  CloseHandle(thread);
  return r;
}

void TakeStagedInput() {
  EnterCriticalSection(&Reader->Lock);
  const int space = InputBufferSize - Input.Length;
  const int n = Reader->Length < space ? Reader->Length : space;
  std::memcpy(Input.Bytes + Input.Length, Reader->Bytes, size_t(n));
  std::memmove(Reader->Bytes, Reader->Bytes + n, size_t(Reader->Length - n));
  Reader->Length -= n;
  Input.Length += n;
  if (Reader->Ended && Reader->Length == 0) Input.Closed = true;
  LeaveCriticalSection(&Reader->Lock);
  if (n > 0) SetEvent(Reader->SpaceMade);
}

void UseReader() {
  InputSource = Source::File;
  Reader = StartReader(InputHandle);
}

void ResetInput(HANDLE handle) {
  if (Reader != nullptr) {
    // Only the tests point the input elsewhere. A thread still blocked in
    // a read of the old input ends when that read returns; its record is
    // left to it, small and once.
    EnterCriticalSection(&Reader->Lock);
    Reader->Abandoned = true;
    LeaveCriticalSection(&Reader->Lock);
    SetEvent(Reader->SpaceMade);
    Reader = nullptr;
  }
  InputHandle = handle;
  InputSource = GetConsoleMode(handle, &ConsoleMode) ? Source::Console : Source::Pipe;
  ConsoleLineUnfinished = false;
  ClearInput();
}

// A console read in line mode returns only once Enter has been pressed, so
// it is started only when a key-down of Enter is queued: a lone keystroke
// or a focus event must not freeze the search inside a read.
bool ConsoleLineQueued() {
  DWORD queued = 0;
  if (!GetNumberOfConsoleInputEvents(InputHandle, &queued) || queued == 0) return false;
  DWORD peeked = 0;
  if (!PeekConsoleInputA(InputHandle, Events, queued < MaxPeekedEvents ? queued : MaxPeekedEvents, &peeked))
    return false;
  for (DWORD i = 0; i < peeked; i++) {
    if (Events[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = Events[i].Event.KeyEvent;
    if (key.bKeyDown && (key.wVirtualKeyCode == VK_RETURN || key.uChar.AsciiChar == '\r')) return true;
  }
  return false;
}

// A read that returns no bytes is the end of input (a closed pipe, the end
// of a file, Ctrl+Z on a console), and a failed read will not get better.
void ReadIntoBuffer(DWORD count) {
  DWORD got = 0;
  if (!ReadFile(InputHandle, Input.Bytes + Input.Length, count, &got, nullptr) || got == 0) {
    Input.Closed = true;
    return;
  }
  Input.Length += int(got);
}

bool MeansEndOfInput(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED ||
         error == ERROR_INVALID_HANDLE;
}

}  // namespace

void TakeWaitingInput() {
  if (Input.Closed || Input.Length == InputBufferSize) return;
  switch (InputSource) {
    case Source::Console:
      if (ConsoleLineUnfinished || ConsoleLineQueued()) {
        const int space = InputBufferSize - Input.Length;
        const int ask = space < ConsoleReadSize ? space : ConsoleReadSize;
        const int before = Input.Length;
        ReadIntoBuffer(DWORD(ask));
        // A line read whole ends in its line feed.
        ConsoleLineUnfinished = Input.Length - before == ask && Input.Bytes[Input.Length - 1] != '\n';
      }
      return;
    case Source::Pipe:
      // The peek fills the rest of the buffer; what it saw is then taken
      // out of the pipe, which cannot block. Peeking again after a read
      // notices a writer that has gone, so a last line without its line end
      // is complete at once.
      while (!Input.Closed && Input.Length < InputBufferSize) {
        DWORD peeked = 0;
        const DWORD space = DWORD(InputBufferSize - Input.Length);
        if (!PeekNamedPipe(InputHandle, Input.Bytes + Input.Length, space, &peeked, nullptr, nullptr)) {
          if (MeansEndOfInput(GetLastError()))
            Input.Closed = true;
          else
            UseReader();
          return;
        }
        if (peeked == 0) return;
        ReadIntoBuffer(peeked);
      }
      return;
    case Source::File:
      if (Reader != nullptr) TakeStagedInput();
      return;
  }
}

void InitConsole() {
  ResetInput(GetStdHandle(STD_INPUT_HANDLE));
  if (InputSource == Source::Console) {
    // Window-size and mouse events would only fill the queue; line input
    // and echo stay as they are. Keys pressed before start belong to nobody.
    SetConsoleMode(InputHandle, ConsoleMode & ~DWORD(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
    FlushConsoleInputBuffer(InputHandle);
  }
  // A wait with a limit sleeps a millisecond at a time; without this a
  // sleep lasts a whole scheduler tick of 10-16 ms.
  timeBeginPeriod(1);
}

void SetInputDescriptor(int fd) { ResetInput(reinterpret_cast<HANDLE>(_get_osfhandle(fd))); }

void WriteRaw(const char* bytes, int count) {
  // Looked up at every write (a read from the process block, no system
  // call), so a redirection made after start-up is followed.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (count > 0) {
    DWORD put = 0;
    if (!WriteFile(output, bytes, DWORD(count), &put, nullptr) || put == 0) return;
    bytes += put;
    count -= int(put);
  }
}

void WaitForInput(int timeoutMs) {
  if (InputAvailable() > 0 || Input.Closed) return;
  if (InputSource == Source::File) {
    if (Reader != nullptr)
      WaitForSingleObject(Reader->Staged, timeoutMs < 0 ? INFINITE : DWORD(timeoutMs));
    else
      ReadIntoBuffer(DWORD(InputBufferSize - Input.Length));  // no thread: the read blocks
    return;
  }
  if (timeoutMs < 0) {
    // The command loop is the only reader and nothing else runs on its
    // thread, so it simply blocks in a read: a pipe returns as soon as any
    // bytes are there (or its writer has gone), a line-mode console once
    // Enter is pressed, echoing the keys as they are typed.
    const int space = InputBufferSize - Input.Length;
    if (space <= 0) return;
    if (InputSource == Source::Console) {
      const int ask = space < ConsoleReadSize ? space : ConsoleReadSize;
      const int before = Input.Length;
      ReadIntoBuffer(DWORD(ask));
      ConsoleLineUnfinished = Input.Length - before == ask && Input.Bytes[Input.Length - 1] != '\n';
    } else {
      ReadIntoBuffer(DWORD(space));
    }
    return;
  }
  // A wait with a limit (only the tests ask for one): neither an anonymous
  // pipe nor a line-mode console can be waited on for a complete line, so
  // it looks every millisecond.
  const u32 start = TickCount();
  for (;;) {
    Sleep(1);
    if (InputAvailable() > 0 || Input.Closed || InputSource == Source::File) return;
    if (TickCount() - start >= u32(timeoutMs)) return;
  }
}

// GetTickCount moves in steps of 10-16 ms; the performance counter gives
// the millisecond the clock rules need.
u32 TickCount() {
  static const u64 frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return u64(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const u64 count = u64(now.QuadPart);
  return u32(count / frequency * 1000u + count % frequency * 1000u / frequency);
}

#endif
