// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>

// A rule a fuzz target checks besides the sanitizers: when it fails, the input is kept as a
// crash, like any other fault.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}
