// SPDX-License-Identifier: MIT
#include "state/trading_qml_values.h"

namespace brevenor::trading {
namespace {

// Builds the map that QML reads from a trade response. An empty optional goes through this helper
// because a variant holding nullptr reaches QML as null, whereas a default-constructed one would
// arrive as undefined.
QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

} // namespace

QVariantMap toQml(const TradeResponse &response)
{
    return {
        {QStringLiteral("success"), response.success},
        {QStringLiteral("ticket"),
         response.ticket ? QVariant::fromValue(static_cast<qint64>(*response.ticket)) : nullValue()},
        {QStringLiteral("price"), response.price ? QVariant(*response.price) : nullValue()},
        {QStringLiteral("message"), response.message},
    };
}

} // namespace brevenor::trading
