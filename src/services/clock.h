// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>

#include <memory>

namespace brevenor {

// The local clock, injected so that cool-downs, throttles and log times can be tested
// without waiting.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    static std::shared_ptr<const Clock> system();
};

} // namespace brevenor
