// SPDX-License-Identifier: MIT
#include "shell_fixture.h"

#include "records/auth.h"
#include "services/keyring_token_store.h"
#include "state/auth_provider.h"
#include "support/fake_http_server.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>

using namespace std::chrono_literals;
using brevenor::AuthProvider;
using brevenor::AuthStatus;
using brevenor::test::await;
using brevenor::test::FakeHttpServer;
using brevenor::test::Shell;

namespace {

constexpr QRgb goldenBackground = 0xFF171610;
constexpr QRgb darkBackground = 0xFF101319;

// The top-left corner holds nothing but the screen's background on every gate view.
QRgb corner(const Shell &shell)
{
    return shell.grab().pixel(2, 2);
}

// Long enough for a trading holder made by mistake to have sent its first refresh.
void dwell()
{
    QTest::qWait(300);
}

} // namespace

class StartGateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
    }

    void init()
    {
        m_accounts.clearRequests();
        m_backend.clearRequests();
        brevenor::test::serveAccounts(m_accounts);
        brevenor::test::resetStores(m_accounts.baseUrl(), m_backend.baseUrl());
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    void firstStartShowsGoldenSplashThenLogin()
    {
        Shell shell;
        QVERIFY(shell.shown(QStringLiteral("splash")));
        QCOMPARE(corner(shell), goldenBackground);

        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        QVERIFY(!shell.shown(QStringLiteral("splash")));
        QCOMPARE(corner(shell), goldenBackground);
        dwell();
        QVERIFY(!shell.isOpen(QStringLiteral("disclaimerDialog")));
        QVERIFY(m_accounts.requests().isEmpty());
        QVERIFY2(m_backend.requests().isEmpty(), "the login screen made the trading holder");
    }

    // The splash badge's ring turns, but the rising arrow inside it never does: turned half a
    // turn it would point down.
    void splashArrowStaysUpright()
    {
        brevenor::test::storeToken(QStringLiteral("token-1"));
        brevenor::test::serveAccounts(m_accounts, 1500ms);
        Shell shell;
        QVERIFY(shell.shown(QStringLiteral("splash")));
        QQuickItem *arrow = shell.shown(QStringLiteral("splashArrow"));
        QQuickItem *ring = shell.shown(QStringLiteral("splashRing"));
        QVERIFY(arrow && ring);
        QTest::qWait(300);

        // An animator written as `RotationAnimator on rotation` is a child of the item it turns.
        const auto turns = [](const QQuickItem *item) {
            const auto children = item->findChildren<QObject *>(Qt::FindDirectChildrenOnly);
            return std::any_of(children.cbegin(), children.cend(), [](const QObject *child) {
                return QByteArray(child->metaObject()->className()).contains("RotationAnimator")
                    && child->property("running").toBool();
            });
        };
        QVERIFY2(turns(ring), "the ring does not turn");
        qreal netRotation = 0;
        for (const QQuickItem *item = arrow; item; item = item->parentItem()) {
            QVERIFY2(!turns(item), qPrintable(item->objectName() + QStringLiteral(" turns the arrow")));
            netRotation += item->rotation();
        }
        QCOMPARE(netRotation, 0.0);
    }

    void storedDarkModeBlendsInAfterAGoldenFirstFrame()
    {
        brevenor::test::resetStores(m_accounts.baseUrl(), m_backend.baseUrl(), QStringLiteral("dark"));
        Shell shell;
        QList<QRgb> shownColours;
        connect(shell.window(), &QQuickWindow::colorChanged, this,
                [&shownColours](const QColor &colour) { shownColours << colour.rgba(); });
        QCOMPARE(corner(shell), goldenBackground);

        QTRY_COMPARE(shell.window()->color().rgba(), darkBackground);
        QCOMPARE(corner(shell), darkBackground);
        const bool blended = std::any_of(shownColours.cbegin(), shownColours.cend(), [](QRgb colour) {
            return colour != goldenBackground && colour != darkBackground;
        });
        QVERIFY2(blended, "the background jumped to the dark theme instead of blending");
    }

    // A restart while signed in: splash, disclaimer, then the root navigation, and the trading
    // holder (whose first act is a refresh against the backend) only with the root navigation.
    void storedSignInLeadsThroughDisclaimerToRoot()
    {
        brevenor::test::storeToken(QStringLiteral("token-1"));
        brevenor::test::serveAccounts(m_accounts, 400ms);
        Shell shell;
        QList<AuthStatus> statuses;
        auto *auth = qobject_cast<AuthProvider *>(shell.authProvider());
        connect(auth, &AuthProvider::changed, this, [&] { statuses << auth->status(); });

        QVERIFY(shell.shown(QStringLiteral("splash")));
        dwell();
        QVERIFY(shell.shown(QStringLiteral("splash")));
        QVERIFY2(m_backend.requests().isEmpty(), "the splash made the trading holder");

        QTRY_VERIFY(shell.isOpen(QStringLiteral("disclaimerDialog")));
        QVERIFY(!statuses.contains(AuthStatus::loggedOut));
        QVERIFY(!shell.object(QStringLiteral("rootScreen")));
        dwell();
        QVERIFY2(m_backend.requests().isEmpty(), "the disclaimer made the trading holder");

        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogConfirm"))));
        QTRY_VERIFY(shell.shown(QStringLiteral("rootScreen")));
        QVERIFY(!shell.isOpen(QStringLiteral("disclaimerDialog")));
        QTRY_VERIFY2(!m_backend.requests().isEmpty(), "the root navigation did not make the trading holder");
        QVERIFY(!statuses.contains(AuthStatus::loggedOut));
    }

    void disclaimerHoldsUntilAcknowledgedAfterEverySignIn()
    {
        Shell shell;
        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        signIn(shell);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("disclaimerDialog")));

        shell.clickAt(QPoint(4, 4));
        shell.press(Qt::Key_Escape);
        dwell();
        QVERIFY(shell.isOpen(QStringLiteral("disclaimerDialog")));
        QVERIFY(!shell.object(QStringLiteral("rootScreen")));

        shell.press(Qt::Key_Return);
        QTRY_VERIFY(shell.shown(QStringLiteral("rootScreen")));
        shell.click(shell.shown(QStringLiteral("navigation_settings")));
        QTRY_VERIFY(shell.shown(QStringLiteral("settingsScreen")));

        // A notification that leaves the status as it is (the periodic user refresh) keeps the
        // root navigation, its destination and the disclaimer's answer.
        QQuickItem *root = shell.shown(QStringLiteral("rootScreen"));
        QMetaObject::invokeMethod(shell.authProvider(), "changed");
        QTest::qWait(100);
        QCOMPARE(shell.shown(QStringLiteral("rootScreen")), root);
        QVERIFY(shell.shown(QStringLiteral("settingsScreen")));
        QVERIFY(!shell.isOpen(QStringLiteral("disclaimerDialog")));

        await(qobject_cast<AuthProvider *>(shell.authProvider())->logout());
        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        QTRY_VERIFY(!shell.object(QStringLiteral("rootScreen")));

        // The trading holder outlives the sign-out, yet the new session asks the backend for
        // nothing until its disclaimer has been accepted.
        m_backend.clearRequests();
        signIn(shell);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("disclaimerDialog")));
        QVERIFY(!shell.object(QStringLiteral("rootScreen")));
        dwell();
        QVERIFY(m_backend.requests().isEmpty());
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogConfirm"))));
        QTRY_VERIFY(shell.shown(QStringLiteral("rootScreen")));
        QVERIFY2(shell.shown(QStringLiteral("dashboardScreen")), "a new sign-in starts at Home");
        QTRY_VERIFY(!m_backend.requests().isEmpty());
    }

    // An account server that will not answer: the splash says so after the first try, and
    // "Sign in again" leads to the login screen with the stored sign-in kept for a later start.
    void unreachableAccountServerOffersAWayOffTheSplash()
    {
        brevenor::test::storeToken(QStringLiteral("token-1"));
        m_accounts.setHandler(
            [](const brevenor::test::RecordedRequest &) { return brevenor::test::FakeReply::json(503, "{}"); });
        Shell shell;
        QVERIFY(shell.shown(QStringLiteral("splash")));
        QVERIFY(!shell.shown(QStringLiteral("startupRetry")));

        QTRY_VERIFY(shell.shown(QStringLiteral("startupRetry")));
        const QString expected =
            QStringLiteral("Cannot reach the account server at %1. Trying again in ").arg(m_accounts.baseUrl());
        const auto retryText = [&shell] {
            return shell.object(QStringLiteral("startupRetryText"))->property("text").toString();
        };
        QVERIFY2(retryText().startsWith(expected) && retryText().endsWith(QLatin1String(" seconds.")),
                 qPrintable(retryText()));

        const qsizetype asked = m_accounts.requests().size();
        shell.click(shell.shown(QStringLiteral("startupTryNowButton")));
        QTRY_COMPARE(m_accounts.requests().size(), asked + 1);
        QTRY_VERIFY2(retryText() == expected + QStringLiteral("4 seconds.")
                         || retryText() == expected + QStringLiteral("3 seconds."),
                     qPrintable(retryText()));

        shell.click(shell.shown(QStringLiteral("startupSignInAgainButton")));
        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        // The login screen says why it is there, since the user did not sign out.
        const QString reason = shell.shown(QStringLiteral("errorBox"))->property("text").toString();
        QVERIFY2(
            reason.startsWith(QStringLiteral("The account server at %1 did not answer (").arg(m_accounts.baseUrl()))
                && reason.endsWith(QLatin1String("). You can sign in once it is reachable.")),
            qPrintable(reason));
        QCOMPARE(await(brevenor::KeyringTokenStore().readToken(brevenor::test::storedTokenEntry())),
                 std::optional<QString>(QStringLiteral("token-1")));
        // The try that "Try now" started may still answer; it must not lead anywhere.
        dwell();
        QVERIFY(shell.shown(QStringLiteral("loginScreen")));
    }

private:
    void signIn(const Shell &shell)
    {
        QTRY_VERIFY(shell.shown(QStringLiteral("emailField")));
        shell.typeInto(shell.shown(QStringLiteral("emailField")), QString::fromLatin1(brevenor::test::userEmail));
        shell.typeInto(shell.shown(QStringLiteral("passwordField")), QStringLiteral("correct horse"));
        shell.press(Qt::Key_Return);
    }

    FakeHttpServer m_accounts;
    FakeHttpServer m_backend;
};

BREVENOR_TEST_MAIN(StartGateTest)
#include "test_start_gate.moc"
