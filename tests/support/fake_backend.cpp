// SPDX-License-Identifier: MIT
#include "support/fake_backend.h"

#include <QLocale>

namespace brevenor::test {

namespace body {

// The indicators are pasted in as they are, so the caller must pass a valid JSON value. The rest
// of the analysis is fixed.
QByteArray analysis(const QByteArray &indicators)
{
    return R"({"symbol":"XAUUSD","action":"BUY","confidence":0.8,"price":2345.6,)"
           R"("votes":[{"name":"rsi","action":"BUY","detail":"RSI 28","weight":1.0}],"indicators":)"
        + indicators + "}";
}

QByteArray position(qint64 ticket, const QByteArray &type, double volume, double profit)
{
    // Each arg call fills the lowest marker left, so the calls follow the numbers. The type goes
    // between quotes without escaping. The shortest form writes 0.01 as 0.01 but 120.0 as 120, so
    // a whole profit reaches the reader as a JSON integer.
    return QStringLiteral(
               R"({"ticket":%1,"symbol":"XAUUSD","type":"%2","volume":%3,"price_open":2340.0,)"
               R"("price_current":2345.6,"sl":2310.0,"tp":2400.0,"profit":%4,"open_time":1700000000,"magic":7})")
        .arg(ticket)
        .arg(QString::fromLatin1(type))
        .arg(volume, 0, 'g', QLocale::FloatingPointShortest)
        .arg(profit, 0, 'g', QLocale::FloatingPointShortest)
        .toUtf8();
}

QByteArray pendingOrder(qint64 ticket, const QByteArray &type)
{
    // Only ticket and type vary; volume, prices and times are the same for each order.
    return QStringLiteral(R"({"ticket":%1,"symbol":"XAUUSD","type":"%2","volume":0.01,"price_open":2350.5,"sl":2320.0,)"
                          R"("tp":2410.0,"time_setup":1700000000,"magic":7,"comment":"elite"})")
        .arg(ticket)
        .arg(QString::fromLatin1(type))
        .toUtf8();
}

QByteArray historyTrade(qint64 ticket, const QByteArray &type, double volume, double price, double profit, qint64 time)
{
    // The ticket stands first in the text but is marker 6, so its arg call has to come last.
    return QStringLiteral(R"({"ticket":%6,"symbol":"XAUUSD","type":"%1","volume":%2,"price":%3,"profit":%4,"time":%5})")
        .arg(QString::fromLatin1(type))
        .arg(volume, 0, 'g', QLocale::FloatingPointShortest)
        .arg(price, 0, 'g', QLocale::FloatingPointShortest)
        .arg(profit, 0, 'g', QLocale::FloatingPointShortest)
        .arg(time)
        .arg(ticket)
        .toUtf8();
}

QByteArray list(const QList<QByteArray> &items)
{
    // No items give "[]", and the comma goes before each item except the first.
    QByteArray joined = "[";
    for (qsizetype i = 0; i < items.size(); ++i)
        joined += (i > 0 ? "," : "") + items.at(i);
    return joined + "]";
}

} // namespace body

FakeBackend::FakeBackend()
{
    // A new backend answers all the refresh loads at once; a test then replaces the routes it
    // cares about.
    serveHealthy(server);
}

void FakeBackend::serveHealthy(FakeHttpServer &server, const QString &symbol)
{
    // The symbol appears only in the analysis and candles paths. The analysis body names XAUUSD
    // whatever symbol is passed. Positions, orders and history start out empty.
    server.route("GET", QStringLiteral("/account"), FakeReply::json(200, body::account));
    server.route("GET", QStringLiteral("/analysis/") + symbol, FakeReply::json(200, body::analysis()));
    server.route("GET", QStringLiteral("/candles/") + symbol, FakeReply::json(200, body::candles));
    server.route("GET", QStringLiteral("/positions"), FakeReply::json(200, body::noItems));
    server.route("GET", QStringLiteral("/pending-orders"), FakeReply::json(200, body::noItems));
    server.route("GET", QStringLiteral("/history"), FakeReply::json(200, body::noItems));
}

int FakeBackend::count(const QByteArray &method, const QString &path) const
{
    int n = 0;
    // Counts exact matches of method and path among the requests recorded so far; the local
    // variable keeps the list alive during the loop.
    const auto requests = server.requests();
    for (const RecordedRequest &request : requests)
        n += request.method == method && request.path == path ? 1 : 0;
    return n;
}

} // namespace brevenor::test
