// The one process-wide input buffer both platform halves fill. The idle
// loop, the poll during a search and the wait for "stop" all read from it,
// so nothing is read twice and a line belongs to whoever finds it first.
#pragma once

#include "io/console.h"

// The bytes waiting are Bytes[Start, Length); a platform half appends at
// Length, while space is left.
struct TInputBuffer {
  char Bytes[InputBufferSize];
  int Start;
  int Length;
  int Scanned;    // the waiting bytes before this index hold no line end
  bool Dropping;  // the bytes up to the next line end belong to a line too long to keep
  bool Closed;    // the input has ended; what is buffered is all there is
};

extern TInputBuffer Input;

// Forgets everything buffered, for a new input.
void ClearInput();
// Platform half: moves whatever bytes are waiting into the buffer without
// blocking, and sets Closed when the input has ended.
void TakeWaitingInput();
