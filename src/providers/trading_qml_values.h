// SPDX-License-Identifier: MIT
#pragma once

#include "models/app_settings.h"
#include "models/position.h"

#include <QList>
#include <QString>
#include <QVariant>

// What QML receives from the trading holder's awaited operations, and the settings changes it
// sends back.
namespace brevenor::trading {

// {success, ticket, price, message}, with an absent ticket or price as null.
QVariantMap toQml(const TradeResponse &response);

// The settings with the fields named in `changes` replaced, keyed like the record's fields
// ({"lotSize": 0.05}). Raises std::invalid_argument for an unknown name or a value of the wrong
// kind, so a mistyped field is reported instead of ignored.
AppSettings withChanges(const AppSettings &settings, const QVariantMap &changes);

} // namespace brevenor::trading
