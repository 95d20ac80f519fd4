// SPDX-License-Identifier: MIT
#include "services/clock.h"

namespace brevenor {
namespace {

// Reads the system's local time; one shared instance, created on first use, serves every caller of
// Clock::system().
class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

std::shared_ptr<const Clock> Clock::system()
{
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

} // namespace brevenor
