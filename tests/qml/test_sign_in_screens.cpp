// SPDX-License-Identifier: MIT
#include "shell_fixture.h"

#include "support/fake_http_server.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

using namespace std::chrono_literals;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::RecordedRequest;
using brevenor::test::Shell;

namespace {

// TextInput.EchoMode
constexpr int echoNormal = 0;
// The value 1 in between is NoEcho, so the two modes used here are not consecutive.
constexpr int echoPassword = 2;

// A body that is not a JSON object gives an empty object. Its fields then read as empty strings,
// so the comparison in the test fails instead of the parsing.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// An empty result means either that no box is shown or that its text is empty. Comparing with a
// non-empty reason therefore also proves that the box is on screen.
QString errorShown(const Shell &shell)
{
    const QQuickItem *box = shell.shown(QStringLiteral("errorBox"));
    return box ? box->property("text").toString() : QString();
}

} // namespace

// Drives the login and registration screens by mouse and keyboard against a local account server,
// then checks both what the screens show and what the server received. The two servers live as
// long as the test object, while each test makes its own Shell after init() has reset the stores
// and the recorded requests.
class SignInScreensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() keeps Qt Test from running any of the test functions, so
        // nothing is stored outside a private keyring.
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
    }

    void init()
    {
        // The server is shared by all tests, so requests left by an earlier one would upset the
        // checks for exactly one request or for none.
        m_accounts.clearRequests();
        brevenor::test::serveAccounts(m_accounts);
        brevenor::test::resetStores(m_accounts.baseUrl(), m_backend.baseUrl());
        // Qt Test drops these patterns at the end of each test function, so they are set here and
        // not once in initTestCase().
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    // A refused sign-in: one request with the address trimmed and the password as typed, a
    // busy button that ignores Enter meanwhile, then the server's reason in the box.
    void refusedSignInShowsTheReasonInTheBox()
    {
        m_accounts.setHandler([](const RecordedRequest &) {
            FakeReply refusal = FakeReply::json(401, R"({"detail":"Invalid email or password"})");
            // Keeps the request unanswered while the busy state is checked and Enter is pressed a
            // second time. An immediate reply could end the busy state before those checks.
            refusal.delay = 300ms;
            return refusal;
        });
        Shell shell;
        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        QQuickItem *button = shell.shown(QStringLiteral("signInButton"));

        shell.typeInto(shell.shown(QStringLiteral("emailField")), QStringLiteral("  ann@example.com "));
        shell.typeInto(shell.shown(QStringLiteral("passwordField")), QStringLiteral(" pass word "));
        shell.press(Qt::Key_Return);
        // Checked without waiting: the button must be busy as soon as the key press has been
        // handled, or a quick second Enter could send another request.
        QVERIFY(button->property("busy").toBool());
        QVERIFY(!button->isEnabled());
        QVERIFY(!shell.shown(QStringLiteral("createAccountButton"))->isEnabled());
        shell.press(Qt::Key_Return);

        QTRY_COMPARE(errorShown(shell), QStringLiteral("Invalid email or password"));
        // Only the error text is waited for. The button must be usable again by the time the
        // reason shows.
        QVERIFY(!button->property("busy").toBool());
        QVERIFY(button->isEnabled());
        QCOMPARE(button->property("text").toString(), QStringLiteral("Sign in"));
        QCOMPARE(shell.shown(QStringLiteral("passwordField"))->property("text").toString(),
                 QStringLiteral(" pass word "));
        // Enter was pressed twice, so a count of 1 proves that the second press sent nothing.
        QCOMPARE(m_accounts.requests().size(), 1);
        const QJsonObject sent = bodyOf(m_accounts.requests().constFirst());
        QCOMPARE(sent.value(QStringLiteral("email")).toString(), QStringLiteral("ann@example.com"));
        QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral(" pass word "));
    }

    void eyeButtonShowsAndHidesThePassword()
    {
        Shell shell;
        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        QQuickItem *field = shell.shown(QStringLiteral("passwordField"));
        QQuickItem *eye = shell.shown(QStringLiteral("eyeButton"));
        shell.typeInto(field, QStringLiteral("s3cret"));
        QCOMPARE(field->property("echoMode").toInt(), echoPassword);
        QCOMPARE(eye->property("label").toString(), QStringLiteral("Show password"));

        shell.click(eye);
        QCOMPARE(field->property("echoMode").toInt(), echoNormal);
        QCOMPARE(eye->property("label").toString(), QStringLiteral("Hide password"));
        // The text is compared after each click because the eye may change only how the password
        // is displayed, not its content.
        QCOMPARE(field->property("text").toString(), QStringLiteral("s3cret"));

        shell.click(eye);
        QCOMPARE(field->property("echoMode").toInt(), echoPassword);
        QCOMPARE(field->property("text").toString(), QStringLiteral("s3cret"));
    }

    void tabWalksTheLoginFormInReadingOrder()
    {
        Shell shell;
        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        // The click gives the walk a known start. The email field itself is not recorded, so the
        // four Tabs yield the four items after it.
        shell.click(shell.shown(QStringLiteral("emailField")));
        QStringList visited;
        for (int step = 0; step < 4; ++step) {
            shell.press(Qt::Key_Tab);
            visited << shell.window()->activeFocusItem()->objectName();
        }
        QCOMPARE(visited,
                 (QStringList{QStringLiteral("passwordField"), QStringLiteral("eyeButton"),
                              QStringLiteral("signInButton"), QStringLiteral("createAccountButton")}));
    }

    // The rows sit on both sides of the limit: 7 characters give the length error, while 8 pass
    // that check and reach the comparison. The last row passes only because length is counted in
    // UTF-16 code units, 4 x 2 = 8; counted as characters it would be 4 and too short.
    void registrationChecksThePasswordFirst_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("error");
        const QString tooShort = QStringLiteral("Password must be at least 8 characters");
        const QString mismatch = QStringLiteral("Passwords do not match");
        QTest::newRow("7 characters, confirmed") << "1234567"
                                                 << "1234567" << tooShort;
        QTest::newRow("too short and different: length first") << "1234567"
                                                               << "7654321" << tooShort;
        QTest::newRow("long enough, different") << "12345678"
                                                << "12345679" << mismatch;
        // Trimming the passwords before comparing them would make these two equal and lose the
        // error. Only the email address is trimmed.
        QTest::newRow("differs only by a trailing space") << "12345678"
                                                          << "12345678 " << mismatch;
        // Four characters that are eight UTF-16 code units long.
        QTest::newRow("8 code units, different")
            << QString::fromUtf8("\xF0\x9F\x94\x92\xF0\x9F\x94\x92\xF0\x9F\x94\x92\xF0\x9F\x94\x92") << "x" << mismatch;
    }

    void registrationChecksThePasswordFirst()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, error);
        Shell shell;
        openRegistration(shell);

        shell.typeInto(shell.shown(QStringLiteral("emailField")), QStringLiteral("new@example.com"));
        shell.typeInto(shell.shown(QStringLiteral("passwordField")), password);
        shell.typeInto(shell.shown(QStringLiteral("confirmField")), confirmation);
        shell.press(Qt::Key_Return);

        QCOMPARE(errorShown(shell), error);
        // Gives a request sent by mistake time to arrive; checked at once, the empty list would
        // prove little.
        QTest::qWait(100);
        QVERIFY(m_accounts.requests().isEmpty());
    }

    void registrationSignsInAndClosesItself()
    {
        Shell shell;
        openRegistration(shell);
        shell.typeInto(shell.shown(QStringLiteral("emailField")), QStringLiteral(" new@example.com"));
        shell.typeInto(shell.shown(QStringLiteral("passwordField")), QStringLiteral("long enough"));
        shell.typeInto(shell.shown(QStringLiteral("confirmField")), QStringLiteral("long enough"));
        shell.click(shell.shown(QStringLiteral("registerButton")));

        // Asks for the object and not whether it is shown, since the screen must be gone and not
        // just hidden.
        QTRY_VERIFY(!shell.object(QStringLiteral("registerScreen")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("disclaimerDialog")));
        // Only the first request is examined, so further ones may follow the registration without
        // failing the test.
        const RecordedRequest &first = m_accounts.requests().constFirst();
        QCOMPARE(first.path, QStringLiteral("/api/v1/auth/register"));
        QCOMPARE(bodyOf(first).value(QStringLiteral("email")).toString(), QStringLiteral("new@example.com"));
    }

private:
    void openRegistration(const Shell &shell)
    {
        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        shell.click(shell.shown(QStringLiteral("createAccountButton")));
        QTRY_VERIFY(shell.shown(QStringLiteral("registerScreen")));
        // The registration screen can be shown while pages is still busy, and the callers start
        // typing as soon as this returns.
        QTRY_VERIFY(!shell.object(QStringLiteral("pages"))->property("busy").toBool());
    }

    FakeHttpServer m_accounts;
    // The tests here make no checks on this server; it only supplies the backend address for
    // resetStores().
    FakeHttpServer m_backend;
};

BREVENOR_TEST_MAIN(SignInScreensTest)
#include "test_sign_in_screens.moc"
