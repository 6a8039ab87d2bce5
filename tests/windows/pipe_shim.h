// Forced into the Windows unit tests: the in-process input tests feed the
// console layer through pipe(), write() and close(). The C runtime's _pipe
// is an anonymous Windows pipe, the kind a Windows GUI hands to the engine,
// so the same tests exercise the peek of the Windows layer.
#pragma once

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

inline int pipe(int fds[2]) { return _pipe(fds, 65536, _O_BINARY); }
#endif
