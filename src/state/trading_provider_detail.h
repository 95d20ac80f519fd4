// SPDX-License-Identifier: MIT
#pragma once

// The trading holder's steps that the benchmark times alone.

#include "state/trading_provider.h"

namespace brevenor::detail {

// The store step of one refresh, from the five results to the state and its announcements.
// Gives true when every load succeeded.
bool storeResults(TradingProvider &provider, RefreshResults results);

} // namespace brevenor::detail
