// SPDX-License-Identifier: MIT
#include "backend_fixture.h"

#include "services/preference_store.h"
#include "state/destinations.h"
#include "state/trading_provider.h"
#include "support/test_main.h"
#include "support/visual_tree.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace brevenor::test {

// Takes a test from empty stores to a chosen trading screen and reads back what that screen shows.
// resetForTrading fills the stores, then enterDestination works the real login form, disclaimer
// and navigation by key and mouse, waiting for each view before it touches the next. From there
// refresh drives the trading holder by hand, and shownIn, textOf and colorOf read the resulting
// items.
void resetForTrading(FakeHttpServer &accounts, const FakeHttpServer &backend)
{
    serveAccounts(accounts);
    resetStores(accounts.baseUrl(), backend.baseUrl());
    const auto store = openPreferenceStore();
    // 3600 seconds is an hour, while a qWaitFor without a timeout gives up after five seconds.
    store->setValue(QStringLiteral("poll_interval_seconds"), 3600);
    store->sync();
}

bool enterDestination(const Shell &shell, const QString &name)
{
    // qFail records the failure but does not leave the function, so the lambda returns false for
    // the caller to pass on. The step text tells the stalls apart, as __LINE__ is the same for all
    // of them.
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
    // A missing stack gives -1, and the check for a negative position comes first below, so a null
    // stack is not dereferenced. With currentIndex 2 the answer is the name in the table's third
    // row.
    const int position = stack ? stack->property("currentIndex").toInt() : -1;
    const QList<Destination> table = Destinations::table();
    if (position < 0 || position >= table.size() || !stack->childItems().value(position)->isVisible())
        return {};
    return table.at(position).name;
}

TradingProvider *tradingProvider(Shell &shell)
{
    // The engine creates a QML singleton on first request, so this is the same object that the
    // screens use.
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
    return firstShown(root, named(name));
}

QString textOf(const QQuickItem *item)
{
    // An empty string can mean a missing item, an item without a text property or an empty text.
    return item ? item->property("text").toString() : QString();
}

QRgb colorOf(const QQuickItem *item)
{
    // A missing item gives 0, which is fully transparent and so equals no opaque colour.
    return item ? item->property("color").value<QColor>().rgba() : 0;
}

} // namespace brevenor::test
