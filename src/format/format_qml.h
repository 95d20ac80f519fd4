// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// The shared number and time formats as QML reads them, so that every screen writes money,
// prices, volumes and times the same way: Format.money(250.4, "USD") gives "250.40 USD".
class QmlFormat : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Format)
    QML_SINGLETON

public:
    using QObject::QObject;

    // Prices, levels and profits: exactly two decimals, no grouping.
    Q_INVOKABLE static QString fixed2(double value);
    // Lot sizes, volumes and pip distances: shortest round-trip text with at least one decimal.
    Q_INVOKABLE static QString shortestReal(double value);
    // A fraction as a whole percentage: 0.73 gives "73%".
    Q_INVOKABLE static QString percent(double fraction);
    // An amount, one space, then the currency (possibly empty): "250.40 USD".
    Q_INVOKABLE static QString money(double amount, const QString &currency);
    // A realised profit with "+" when zero or positive: "+12.50", "-3.20"; not a number has no sign.
    Q_INVOKABLE static QString signedProfit(double profit);
    // Seconds since 1970 UTC as local "yyyy-MM-dd HH:mm:ss"; "—" for an instant with no
    // four-digit year, which no date line could show honestly.
    Q_INVOKABLE static QString localDateTime(double secondsSinceEpoch);
    // The market a symbol trades: "Silver" for XAG…/…SILVER…, "Gold" for XAU…/…GOLD…, else the
    // upper-case symbol.
    Q_INVOKABLE static QString marketName(const QString &symbol);
    // A shown text as a screen reader is to say it: the middle dot that separates parts on screen
    // is read out as "middle dot", so a comma stands in for it.
    Q_INVOKABLE static QString spoken(const QString &text);
};

} // namespace brevenor
