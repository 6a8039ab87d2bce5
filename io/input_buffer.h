// The one process-wide input buffer both platform halves fill. The idle
// loop, the poll during a search and the wait for "stop" all read from it,
// so nothing is read twice and a line belongs to whoever finds it first.
#pragma once

#include "io/console.h"

struct TInputBuffer {
  char Bytes[InputBufferSize];
  int Length;
  bool Closed;  // the input has ended; what is buffered is all there is
};

extern TInputBuffer Input;

// Platform half: moves whatever bytes are waiting into the buffer without
// blocking, and sets Closed when the input has ended.
void TakeWaitingInput();
