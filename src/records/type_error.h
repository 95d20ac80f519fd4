// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace brevenor {

// A JSON value of the wrong kind where a reader or endpoint expects another.
class TypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace brevenor
