// SPDX-License-Identifier: MIT
#pragma once

#include "support/fake_http_server.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The trading backend as the tests script it: healthy bodies of each resource, and a server on
// 127.0.0.1 that answers them.
namespace brevenor::test {

namespace body {
inline const QByteArray account =
    R"({"login":5012,"server":"Demo-1","is_demo":true,"balance":10000.0,"equity":10012.5,"margin":0.0,)"
    R"("margin_free":10000.0,"profit":12.5,"currency":"USD","leverage":100})";
// An analysis with one vote whose indicator map is `indicators` (a JSON object text).
QByteArray analysis(const QByteArray &indicators = "{}");
inline const QByteArray candles = R"([{"time":1,"open":1.0,"high":2.0,"low":0.5,"close":1.5,"volume":10},)"
                                  R"({"time":2,"open":1.5,"high":2.5,"low":1.0,"close":2.0,"volume":12}])";
inline const QByteArray noItems = "[]";
// One position as the backend lists it.
QByteArray position(qint64 ticket, const QByteArray &type, double volume, double profit);
// One pending order as the backend lists it.
QByteArray pendingOrder(qint64 ticket, const QByteArray &type);
// One closed trade as the backend lists it.
QByteArray historyTrade(qint64 ticket, const QByteArray &type, double volume, double price, double profit, qint64 time);
// A JSON list of the given items.
QByteArray list(const QList<QByteArray> &items);
// Lists of one item: a BUY position #41 in profit, and a buy-stop order #42.
inline const QByteArray onePosition = list({position(41, "BUY", 0.01, 5.6)});
inline const QByteArray onePendingOrder = list({pendingOrder(42, "buy_stop")});
} // namespace body

// A backend on 127.0.0.1 that answers the five polled resources of XAUUSD with healthy bodies
// (two candles, no positions, no pending orders) and an empty history. Tests replace single
// routes to script other answers.
class FakeBackend
{
public:
    FakeBackend();

    // Routes the healthy answers of `symbol` on `server`.
    static void serveHealthy(FakeHttpServer &server, const QString &symbol = QStringLiteral("XAUUSD"));

    // How many requests of `method` reached `path` (with its query, if any).
    int count(const QByteArray &method, const QString &path) const;

    FakeHttpServer server;
};

} // namespace brevenor::test
