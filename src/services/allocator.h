// SPDX-License-Identifier: MIT
#pragma once

namespace brevenor {

// Hands memory that has been freed back to the system. The C library keeps freed memory for later
// allocations, so a process whose lists once held thousands of rows would otherwise stay that
// large after they emptied. It walks the whole heap: call it after a large release, not often.
void returnFreedMemory();

} // namespace brevenor
