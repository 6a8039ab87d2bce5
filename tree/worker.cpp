// Where a worker lives.
#include "tree/worker.h"

#include "io/system.h"

#if !defined(_WIN32)
void* TWorker::operator new(size_t bytes) {
  void* block = AllocateLargePages(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// A null result makes the new expression skip the constructor and yield null, so the caller must
// check it.
void* TWorker::operator new(size_t bytes, const std::nothrow_t&) noexcept { return AllocateLargePages(bytes); }

// Frees blocks from both forms above, so all three must keep to the same allocator.
void TWorker::operator delete(void* block) noexcept { ReleaseLargePages(block); }
#endif
