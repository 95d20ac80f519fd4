// SPDX-License-Identifier: MIT
// A new user's first trade, end to end: register, accept the disclaimer, watch the live
// dashboard, buy with confirmation, close the position from its screen, and find the closed
// trade in the history once asked for it.
#include "e2e_fixture.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

using brevenor::test::SimSession;

class EndToEndTradingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: this test stores a sign-in token");
    }

    void buyCloseAndFindInHistory()
    {
        SimSession session;
        QVERIFY(session.isReady());
        QVERIFY(session.registerAndEnter(QStringLiteral("trader@example.com"), QStringLiteral("a long passphrase")));

        QVERIFY(session.waitShown(QStringLiteral("accountCard")));
        QVERIFY(session.waitShown(QStringLiteral("signalCard")));
        QTRY_COMPARE_WITH_TIMEOUT(session.shell().shown(QStringLiteral("statusBanner"))->property("text").toString(),
                                  QStringLiteral("DEMO MODE — no real money at risk"), 15000);

        // The history is asked for once when its screen first shows, before any trade exists.
        session.navigateTo(QStringLiteral("history"));
        QVERIFY(session.waitShown(QStringLiteral("historyEmpty")));
        session.navigateTo(QStringLiteral("home"));

        QVERIFY(session.clickShown(QStringLiteral("buyButton")));
        QVERIFY(session.confirmDialog(QStringLiteral("tradeConfirmDialog")));
        const QRegularExpression placed(QStringLiteral("^BUY order placed \\(#(\\d+)\\)$"));
        QTRY_VERIFY_WITH_TIMEOUT(!session.notices().isEmpty(), 15000);
        const QRegularExpressionMatch match = placed.match(session.notices().constLast());
        QVERIFY2(match.hasMatch(), qPrintable(session.notices().constLast()));
        const QString ticket = match.captured(1);

        session.navigateTo(QStringLiteral("positions"));
        QVERIFY(session.waitShown(QStringLiteral("positionTile_") + ticket));
        QVERIFY(session.clickShown(QStringLiteral("closeButton_") + ticket));
        QVERIFY(session.confirmDialog(QStringLiteral("closePositionDialog")));
        QTRY_COMPARE_WITH_TIMEOUT(session.notices().constLast(), QStringLiteral("Position #%1 closed").arg(ticket),
                                  15000);
        QTRY_VERIFY_WITH_TIMEOUT(!session.shell().shown(QStringLiteral("positionTile_") + ticket), 15000);
        QVERIFY(session.waitShown(QStringLiteral("positionsEmpty")));

        // The closed trade reaches the history only when the user asks for it.
        session.navigateTo(QStringLiteral("history"));
        QVERIFY(session.shell().shown(QStringLiteral("historyEmpty")));
        QVERIFY(session.clickShown(QStringLiteral("historyRefresh")));
        QVERIFY(session.waitShown(QStringLiteral("historyTile_0")));
        QVERIFY(!session.shell().shown(QStringLiteral("historyTile_1")));
        QVERIFY(!session.shell().shown(QStringLiteral("historyEmpty")));
    }
};

BREVENOR_TEST_MAIN(EndToEndTradingTest)
#include "test_e2e_trading.moc"
