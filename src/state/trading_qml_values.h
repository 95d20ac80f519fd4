// SPDX-License-Identifier: MIT
#pragma once

#include "records/position.h"

#include <QList>
#include <QString>
#include <QVariant>

// What QML receives from the trading holder's awaited operations.
namespace brevenor::trading {

// {success, ticket, price, message}, with an absent ticket or price as null.
QVariantMap toQml(const TradeResponse &response);

} // namespace brevenor::trading
