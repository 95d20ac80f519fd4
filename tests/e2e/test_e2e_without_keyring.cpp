// SPDX-License-Identifier: MIT
// A desktop without a keyring, against the simulator: the real keyring store on a session bus
// that has no Secret Service. A new account and a later sign-in both reach the dashboard for
// this session only, the Settings screen says so, and the sign-out between them is clean.
#include "e2e_fixture.h"

#include "records/auth.h"
#include "state/auth_provider.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QTest>

using brevenor::AuthProvider;
using brevenor::AuthStatus;
using brevenor::test::SimSession;

namespace {

const QString email = QStringLiteral("nokeyring@example.com");
const QString password = QStringLiteral("a long passphrase");

QString sessionOnlyText(const AuthProvider &auth)
{
    return QStringLiteral("Signed in for this session only: the system keyring is not available (%1). You will "
                          "need to sign in again next time.")
        .arg(auth.sessionOnlyReason());
}

QString textOf(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace

class EndToEndWithoutKeyringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(brevenor::test::runsWithoutKeyring(),
                 "run through tests/integration/run_with_session_bus.sh: this test needs a bus without a keyring");
    }

    void signInsLastForTheSessionAndSaySo()
    {
        SimSession session;
        QVERIFY(session.isReady());
        QVERIFY(session.registerAndEnter(email, password));
        auto *auth = qobject_cast<AuthProvider *>(session.shell().authProvider());
        QCOMPARE(auth->status(), AuthStatus::loggedIn);
        QVERIFY2(auth->sessionOnlyReason().contains(QStringLiteral("org.freedesktop.secrets")),
                 qPrintable(auth->sessionOnlyReason()));
        QVERIFY2(session.notices().contains(sessionOnlyText(*auth)), qPrintable(session.notices().join(u'\n')));
        session.navigateTo(QStringLiteral("settings"));
        QCOMPARE(textOf(session.waitShown(QStringLiteral("sessionOnlyNote"))), sessionOnlyText(*auth));

        // Nothing was stored, and nothing fails on the way out.
        QVERIFY(session.clickShown(QStringLiteral("logoutButton")));
        QVERIFY(session.confirmDialog(QStringLiteral("logoutDialog")));
        QVERIFY(session.waitShown(QStringLiteral("loginScreen")));
        QCOMPARE(auth->signOutError(), QString());
        QVERIFY(!session.shell().shown(QStringLiteral("errorBox")));

        session.shell().typeInto(session.waitShown(QStringLiteral("emailField")), email);
        session.shell().typeInto(session.waitShown(QStringLiteral("passwordField")), password);
        QVERIFY(session.clickShown(QStringLiteral("signInButton")));
        QVERIFY(session.confirmDialog(QStringLiteral("disclaimerDialog")));
        QVERIFY(session.waitShown(QStringLiteral("dashboardScreen")));
        session.navigateTo(QStringLiteral("settings"));
        QCOMPARE(textOf(session.waitShown(QStringLiteral("sessionOnlyNote"))), sessionOnlyText(*auth));
        QCOMPARE(session.notices().count(sessionOnlyText(*auth)), 2);
    }
};

BREVENOR_TEST_MAIN(EndToEndWithoutKeyringTest)
#include "test_e2e_without_keyring.moc"
