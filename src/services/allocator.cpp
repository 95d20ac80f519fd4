// SPDX-License-Identifier: MIT
#include "services/allocator.h"

// Any C library header says which C library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brevenor {

void returnFreedMemory()
{
#if defined(__GLIBC__)
    // Every arena, the worker threads' (where answers are parsed) included.
    malloc_trim(0);
#endif
}

} // namespace brevenor
