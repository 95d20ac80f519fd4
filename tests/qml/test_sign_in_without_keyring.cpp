// SPDX-License-Identifier: MIT
// The real screens and the real keyring store on a session bus without a Secret Service, as on
// a desktop without a keyring: the login screen says why the sign-in was not restored, a sign-in
// lasts for the session and says so, and the sign-out works without a word of error.
#include "shell_fixture.h"

#include "records/auth.h"
#include "state/auth_provider.h"
#include "support/fake_http_server.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QRegularExpression>

using brevenor::AuthProvider;
using brevenor::AuthStatus;
using brevenor::test::FakeHttpServer;
using brevenor::test::Shell;

namespace {

// What QtKeychain reports when nothing on the bus can provide the Secret Service.
const QString noSecretService = QStringLiteral("org.freedesktop.secrets");

QString textOf(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

QString noticeText(const Shell &shell)
{
    const QQuickItem *notice = shell.shown(QStringLiteral("notice"));
    const QQuickItem *area = notice ? notice->parentItem() : nullptr;
    return area ? area->property("text").toString() : QString();
}

} // namespace

class SignInWithoutKeyringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(brevenor::test::runsWithoutKeyring(),
                 "run through tests/integration/run_with_session_bus.sh: these tests need a bus without a keyring");
    }

    void init()
    {
        brevenor::test::serveAccounts(m_accounts);
        brevenor::test::resetStores(m_accounts.baseUrl(), m_backend.baseUrl());
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    void signInLastsForTheSessionAndSaysSo()
    {
        Shell shell;
        auto *auth = qobject_cast<AuthProvider *>(shell.authProvider());
        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        const QString box = textOf(shell.shown(QStringLiteral("errorBox")));
        // Nothing was ever stored, so nothing "could not be restored": the keyring is missing.
        QCOMPARE(box,
                 QStringLiteral("The system keyring is not available, so Brevenor cannot keep your sign-in. "
                                "Sign in to continue; it will last for this session only."));

        shell.typeInto(shell.shown(QStringLiteral("emailField")), QLatin1String(brevenor::test::userEmail));
        shell.typeInto(shell.shown(QStringLiteral("passwordField")), QStringLiteral("a long passphrase"));
        shell.click(shell.shown(QStringLiteral("signInButton")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("disclaimerDialog")));
        QCOMPARE(auth->status(), AuthStatus::loggedIn);
        const QString reason = auth->sessionOnlyReason();
        QVERIFY2(reason.contains(noSecretService), qPrintable(reason));
        const QString sessionOnly = QStringLiteral("Signed in for this session only: the system keyring is not "
                                                   "available (%1). You will need to sign in again next time.")
                                        .arg(reason);
        // Said once the disclaimer's shade has gone, where the user is looking.
        QVERIFY(!shell.shown(QStringLiteral("notice")));
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogConfirm"))));
        QTRY_VERIFY(shell.shown(QStringLiteral("rootScreen")));
        QTRY_VERIFY(shell.shown(QStringLiteral("notice")));
        QCOMPARE(noticeText(shell), sessionOnly);

        // And for as long as it lasts, under the address on the Settings screen.
        shell.click(shell.shown(QStringLiteral("navigation_settings")));
        QTRY_VERIFY(shell.shown(QStringLiteral("settingsScreen")));
        const QQuickItem *signedInAs = shell.shown(QStringLiteral("signedInAs"));
        const QQuickItem *line = shell.shown(QStringLiteral("sessionOnlyNote"));
        QVERIFY(signedInAs && line);
        QCOMPARE(textOf(line), sessionOnly);
        QTRY_VERIFY(line->mapToScene({}).y() > signedInAs->mapToScene({}).y());

        QQuickItem *logout = shell.shown(QStringLiteral("logoutButton"));
        logout->forceActiveFocus(Qt::TabFocusReason);
        shell.click(logout);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("logoutDialog")));
        shell.click(shell.shown(QStringLiteral("dialogConfirm")));
        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        QCOMPARE(auth->status(), AuthStatus::loggedOut);
        QCOMPARE(auth->signOutError(), QString());
        QCOMPARE(auth->sessionOnlyReason(), QString());
        QVERIFY(!shell.shown(QStringLiteral("errorBox")));
    }

private:
    FakeHttpServer m_accounts;
    FakeHttpServer m_backend;
};

BREVENOR_TEST_MAIN(SignInWithoutKeyringTest)
#include "test_sign_in_without_keyring.moc"
