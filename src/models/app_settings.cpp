// SPDX-License-Identifier: MIT
#include "models/app_settings.h"

namespace brevenor {

// 192.168.1.100 is a private address on the user's own network: the backend runs there, next to
// the broker terminal. The account server default is the one the bundled simulator serves.
const AppSettings AppSettings::defaults{
    .backendUrl = QStringLiteral("http://192.168.1.100:8000"),
    .centralApiUrl = QStringLiteral("http://127.0.0.1:8001"),
    .symbol = QStringLiteral("XAUUSD"),
    .lotSize = 0.01,
    .slPips = 300.0,
    .tpPips = 600.0,
    .pollIntervalSeconds = 5,
    .autoTradeCooldownMinutes = 15,
    .autoTradeEnabled = false,
};

AppSettings AppSettings::copyWith(const Changes &changes) const
{
    return AppSettings{
        .backendUrl = changes.backendUrl.value_or(backendUrl),
        .centralApiUrl = changes.centralApiUrl.value_or(centralApiUrl),
        .symbol = changes.symbol.value_or(symbol),
        .lotSize = changes.lotSize.value_or(lotSize),
        .slPips = changes.slPips.value_or(slPips),
        .tpPips = changes.tpPips.value_or(tpPips),
        .pollIntervalSeconds = changes.pollIntervalSeconds.value_or(pollIntervalSeconds),
        .autoTradeCooldownMinutes = changes.autoTradeCooldownMinutes.value_or(autoTradeCooldownMinutes),
        .autoTradeEnabled = changes.autoTradeEnabled.value_or(autoTradeEnabled),
    };
}

} // namespace brevenor
