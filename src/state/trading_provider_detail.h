// SPDX-License-Identifier: MIT
#pragma once

// The trading holder's steps that the benchmark times alone.

#include "state/trading_provider.h"

namespace brevenor::detail {

// The store step of one refresh, from the feeds' answers to the state. Gives true when every
// load succeeded.
bool storeResults(TradingProvider &provider, TradingFeeds::Answers answers);

} // namespace brevenor::detail
