// SPDX-License-Identifier: MIT
#pragma once

#include "shell_fixture.h"
#include "support/fake_http_server.h"

#include <QByteArray>
#include <QColor>
#include <QMetaType>
#include <QString>

#include <memory>

class QQuickItem;

namespace brevenor {
class TradingProvider;
}

// Shared by the tests of the trading screens: a loopback trading backend, a signed-in shell on
// one destination, and lookups inside the items a screen built.
namespace brevenor::test {

inline constexpr QRgb green = 0xFF22A66A;
inline constexpr QRgb red = 0xFFD9534F;

namespace body {
inline const QByteArray account =
    R"({"login":5012,"server":"Demo-1","is_demo":true,"balance":10000.0,"equity":10012.5,"margin":0.0,)"
    R"("margin_free":10000.0,"profit":12.5,"currency":"USD","leverage":100})";
// An analysis whose indicator map is `indicators` (a JSON object text).
QByteArray analysis(const QByteArray &indicators = "{}");
inline const QByteArray candles = R"([{"time":1,"open":1.0,"high":2.0,"low":0.5,"close":1.5,"volume":10},)"
                                  R"({"time":2,"open":1.5,"high":2.5,"low":1.0,"close":2.0,"volume":12}])";
inline const QByteArray noItems = "[]";
// One position as the backend lists it.
QByteArray position(qint64 ticket, const QByteArray &type, double volume, double profit);
// One pending order as the backend lists it.
QByteArray pendingOrder(qint64 ticket, const QByteArray &type);
// One closed trade as the backend lists it.
QByteArray historyTrade(const QByteArray &type, double volume, double price, double profit, qint64 time);
// A JSON list of the given items.
QByteArray list(const QList<QByteArray> &items);
} // namespace body

// A backend on 127.0.0.1 that answers the five polled resources with healthy bodies (no
// candles, positions or pending orders) and an empty history. Tests replace single routes.
class FakeBackend
{
public:
    FakeBackend();

    int count(const QByteArray &method, const QString &path) const;

    FakeHttpServer server;
};

// The trading screens' setting: a fresh store pointing at the two fakes, with a poll period long
// enough that only the first refresh and the ones a test asks for reach the backend.
void resetForTrading(FakeHttpServer &accounts, const FakeHttpServer &backend);

// Signs `userEmail` in, accepts the disclaimer and shows the destination of the root navigation
// called `name` ("home", "chart", "positions", "history", "settings"). False, with the test
// failed, when a step stalls.
[[nodiscard]] bool enterDestination(const Shell &shell, const QString &name);
// The name of the destination whose screen shows now; empty while none does.
QString shownDestination(const Shell &shell);

TradingProvider *tradingProvider(Shell &shell);
// Runs one refresh of the trading holder to its end, as the poll timer would.
void refresh(Shell &shell);

// The visible item named `name` under `root`, in the visual tree, or null.
QQuickItem *shownIn(QQuickItem *root, const QString &name);
QString textOf(const QQuickItem *item);
QRgb colorOf(const QQuickItem *item);

} // namespace brevenor::test

// Data-driven tests pass whole replies in their tables.
Q_DECLARE_METATYPE(brevenor::test::FakeReply)
