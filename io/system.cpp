// The machine's physical memory and its large pages, from the system of
// each platform.
#include "io/system.h"

#include <cstdint>
#include <cstdlib>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <malloc.h>
#include <windows.h>

u64 PhysicalMemoryBytes() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return u64(status.ullTotalPhys);
}

// The Windows C library has no aligned_alloc; its own aligned block must go
// back through _aligned_free. Large pages there need a privilege a player's
// account lacks, so the block has ordinary pages.
void* AllocateLargePages(size_t bytes) { return _aligned_malloc(bytes, LargePageBytes); }
void ReleaseLargePages(void* block) { _aligned_free(block); }
#else
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

u64 PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return u64(pages) * u64(pageSize);
}

void* AllocateLargePages(size_t bytes) {
  // aligned_alloc wants a whole number of alignments.
  if (bytes > SIZE_MAX - LargePageBytes) return nullptr;
  bytes = (bytes + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
  void* block = std::aligned_alloc(LargePageBytes, bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (block != nullptr) madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}
void ReleaseLargePages(void* block) { std::free(block); }
#endif
