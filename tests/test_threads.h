// How many search threads the threaded tests use: 4 where the process may
// run on that many processors, else 2; VEXAL_TEST_THREADS chooses another
// count. The processors are those the process may run on, which a
// container's CPU set or `taskset` makes fewer than the machine has: more
// threads than that would leave the main search thread waiting for a
// processor while the others search on.
#pragma once

#include <cstdlib>
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

inline int ProcessorsAvailable() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
#endif
  return int(std::thread::hardware_concurrency());
}

inline int DefaultTestThreads() { return ProcessorsAvailable() >= 4 ? 4 : 2; }

inline int TestThreads() {
  const char* text = std::getenv("VEXAL_TEST_THREADS");
  if (text != nullptr && *text) return std::atoi(text);
  return DefaultTestThreads();
}
