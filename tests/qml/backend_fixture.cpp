// SPDX-License-Identifier: MIT
#include "backend_fixture.h"

#include "services/preference_store.h"
#include "state/destinations.h"
#include "state/trading_provider.h"
#include "support/test_main.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace brevenor::test {

namespace body {

QByteArray analysis(const QByteArray &indicators)
{
    return R"({"symbol":"XAUUSD","action":"BUY","confidence":0.8,"price":2345.6,)"
           R"("votes":[{"name":"rsi","action":"BUY","detail":"RSI 28","weight":1.0}],"indicators":)"
        + indicators + "}";
}

QByteArray position(qint64 ticket, const QByteArray &type, double volume, double profit)
{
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
    return QStringLiteral(R"({"ticket":%1,"symbol":"XAUUSD","type":"%2","volume":0.01,"price_open":2350.5,"sl":2320.0,)"
                          R"("tp":2410.0,"time_setup":1700000000,"magic":7,"comment":"elite"})")
        .arg(ticket)
        .arg(QString::fromLatin1(type))
        .toUtf8();
}

QByteArray historyTrade(const QByteArray &type, double volume, double price, double profit, qint64 time)
{
    return QStringLiteral(
               R"({"ticket":900,"symbol":"XAUUSD","type":"%1","volume":%2,"price":%3,"profit":%4,"time":%5})")
        .arg(QString::fromLatin1(type))
        .arg(volume, 0, 'g', QLocale::FloatingPointShortest)
        .arg(price, 0, 'g', QLocale::FloatingPointShortest)
        .arg(profit, 0, 'g', QLocale::FloatingPointShortest)
        .arg(time)
        .toUtf8();
}

QByteArray list(const QList<QByteArray> &items)
{
    QByteArray joined = "[";
    for (qsizetype i = 0; i < items.size(); ++i)
        joined += (i > 0 ? "," : "") + items.at(i);
    return joined + "]";
}

} // namespace body

FakeBackend::FakeBackend()
{
    server.route("GET", QStringLiteral("/account"), FakeReply::json(200, body::account));
    server.route("GET", QStringLiteral("/analysis/XAUUSD"), FakeReply::json(200, body::analysis()));
    server.route("GET", QStringLiteral("/candles/XAUUSD"), FakeReply::json(200, body::noItems));
    server.route("GET", QStringLiteral("/positions"), FakeReply::json(200, body::noItems));
    server.route("GET", QStringLiteral("/pending-orders"), FakeReply::json(200, body::noItems));
    server.route("GET", QStringLiteral("/history"), FakeReply::json(200, body::noItems));
}

int FakeBackend::count(const QByteArray &method, const QString &path) const
{
    int n = 0;
    const auto requests = server.requests();
    for (const RecordedRequest &request : requests)
        n += request.method == method && request.path == path ? 1 : 0;
    return n;
}

void resetForTrading(FakeHttpServer &accounts, const FakeHttpServer &backend)
{
    serveAccounts(accounts);
    resetStores(accounts.baseUrl(), backend.baseUrl());
    const auto store = openPreferenceStore();
    store->setValue(QStringLiteral("poll_interval_seconds"), 3600);
    store->sync();
}

bool enterDestination(const Shell &shell, const QString &name)
{
    const auto stalled = [](const char *step) {
        QTest::qFail(step, __FILE__, __LINE__);
        return false;
    };
    if (!QTest::qWaitFor([&] { return shell.shown(QStringLiteral("emailField")) != nullptr; }))
        return stalled("the login screen did not show");
    shell.typeInto(shell.shown(QStringLiteral("emailField")), QString::fromLatin1(userEmail));
    shell.typeInto(shell.shown(QStringLiteral("passwordField")), QStringLiteral("correct horse"));
    shell.press(Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return shell.isOpen(QStringLiteral("disclaimerDialog")); }))
        return stalled("the disclaimer did not open");
    shell.click(shell.shown(QStringLiteral("dialogConfirm")));
    if (!QTest::qWaitFor([&] { return shell.shown(QStringLiteral("rootScreen")) != nullptr; }))
        return stalled("the root navigation did not show");
    QQuickItem *const tab = shell.shown(QStringLiteral("navigation_") + name);
    if (!tab)
        return stalled("no such destination");
    shell.click(tab);
    if (!QTest::qWaitFor([&] { return shownDestination(shell) == name; }))
        return stalled("the destination did not show");
    return true;
}

QString shownDestination(const Shell &shell)
{
    // The stack holds one screen for each row of the table, in its order.
    const QQuickItem *const stack = shell.shown(QStringLiteral("destinations"));
    const int position = stack ? stack->property("currentIndex").toInt() : -1;
    const QList<Destination> table = Destinations::table();
    if (position < 0 || position >= table.size() || !stack->childItems().value(position)->isVisible())
        return {};
    return table.at(position).name;
}

TradingProvider *tradingProvider(Shell &shell)
{
    return shell.engine().singletonInstance<TradingProvider *>(qmlTypeId("Brevenor", 1, 0, "TradingProvider"));
}

void refresh(Shell &shell)
{
    TradingProvider *const provider = tradingProvider(shell);
    // A refresh asked for while another runs is dropped, so the first one must be over.
    if (!QTest::qWaitFor([provider] { return provider->settingsReady() && !provider->isRefreshing(); }))
        QTest::qFail("the trading holder stayed busy", __FILE__, __LINE__);
    await(provider->refresh());
}

QQuickItem *shownIn(QQuickItem *root, const QString &name)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = shownIn(child, name))
            return found;
    }
    return nullptr;
}

QString textOf(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

QRgb colorOf(const QQuickItem *item)
{
    return item ? item->property("color").value<QColor>().rgba() : 0;
}

} // namespace brevenor::test
