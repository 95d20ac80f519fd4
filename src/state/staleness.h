// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace brevenor {

// Which figures on screen are old: for each resource, "Last updated HH:MM:SS" once it has not loaded
// for more than two poll intervals, and empty while it is current (or has never loaded, when
// there is nothing on screen to mark).
class Staleness
{
    Q_GADGET
    QML_VALUE_TYPE(staleness)
    Q_PROPERTY(QString account MEMBER account CONSTANT)
    Q_PROPERTY(QString analysis MEMBER analysis CONSTANT)
    Q_PROPERTY(QString candles MEMBER candles CONSTANT)
    Q_PROPERTY(QString positions MEMBER positions CONSTANT)
    Q_PROPERTY(QString pendingOrders MEMBER pendingOrders CONSTANT)

public:
    QString account;
    QString analysis;
    QString candles;
    QString positions;
    QString pendingOrders;

    // The mark of one resource that last loaded at `loadedAt`, or never.
    static QString markOf(const std::optional<QDateTime> &loadedAt, const QDateTime &now,
                          std::chrono::seconds pollInterval);
    bool operator==(const Staleness &) const = default;
};

} // namespace brevenor
