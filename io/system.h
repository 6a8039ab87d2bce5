// Facts about the machine the engine runs on.
#pragma once

#include "core/types.h"

// Bytes of physical memory, or 0 when the system does not say.
u64 PhysicalMemoryBytes();
