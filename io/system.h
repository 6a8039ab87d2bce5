// Facts about the machine the engine runs on.
#pragma once

#include <cstddef>

#include "core/types.h"

// Bytes of physical memory, or 0 when the system does not say.
u64 PhysicalMemoryBytes();

// The size of the large pages the large tables are aligned to.
constexpr size_t LargePageBytes = size_t(2) << 20;

// An uninitialised block aligned to a large page, which the system is asked
// to back with large pages where it can (Linux): a table probed at random
// then spares nearly every probe a miss in the address translation cache
// as well. Null when the memory cannot be had; goes back through
// ReleaseLargePages.
void* AllocateLargePages(size_t bytes);
void ReleaseLargePages(void* block);
