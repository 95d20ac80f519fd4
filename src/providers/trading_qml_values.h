#pragma once

#include "models/account_info.h"
#include "models/analysis.h"
#include "models/app_settings.h"
#include "models/position.h"

#include <QList>
#include <QString>
#include <QVariant>

// The records as QML reads them: maps whose keys are the records' field names, with actions as
// "BUY", "SELL" or "HOLD" and absent values as null.
namespace brevenor::trading {

QVariantMap toQml(const AccountInfo &account);
QVariantMap toQml(const AnalysisResult &analysis);
QVariantMap toQml(const Position &position);
QVariantMap toQml(const PendingOrder &order);
QVariantMap toQml(const HistoryTrade &trade);
QVariantMap toQml(const TradeResponse &response);

template<typename Record>
QVariantList toQml(const QList<Record> &records)
{
    QVariantList list;
    list.reserve(records.size());
    for (const Record &record : records)
        list.append(toQml(record));
    return list;
}

// What a QML caller of an awaitable operation receives: {ok: true, value} or {ok: false, error}.
// QML cannot catch a coroutine's exception, so every failure arrives as a value.
QVariantMap succeeded(const QVariant &value = {});
QVariantMap failed(const QString &error);

// The settings with the fields named in `changes` replaced, keyed like the record's fields
// ({"lotSize": 0.05}). Raises std::invalid_argument for an unknown name or a value of the wrong
// kind, so a mistyped field is reported instead of ignored.
AppSettings withChanges(const AppSettings &settings, const QVariantMap &changes);

} // namespace brevenor::trading
