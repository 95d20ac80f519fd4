// SPDX-License-Identifier: MIT
// The account server of brevenor-sim: registration, sign-in, current user, usage ping, their
// errors, and accounts that survive a restart.
#include "sim_process.h"
#include "support/test_main.h"

#include <QTemporaryDir>

using namespace brevenor::test;

namespace {

// A braced list of pairs that each start with a string becomes a JSON object, here
// {"email":"...","password":"..."}; dump() escapes whatever the values need.
QByteArray credentialsBody(const char *email, const char *password)
{
    return QByteArray::fromStdString(Json{{"email", email}, {"password", password}}.dump());
}

} // namespace

// The tests share one simulator and one data directory, so accounts pile up from test to test.
// Each address registered with success (ann, carl) is therefore used for that only once, and the
// demo account is there from the start.
class SimAccountsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        // The demo password is fixed here because later tests sign in with it.
        QVERIFY(m_sim.start(m_data.path(), {QStringLiteral("--demo-password"), QStringLiteral("demo-pass-123")}));
    }

    void registerGivesABearerToken()
    {
        // The spaces and capitals are deliberate: the address read back below must be trimmed and
        // in lower case.
        const auto response =
            call("POST", url("/api/v1/auth/register"), credentialsBody(" Ann@Example.com ", "long enough"));
        QCOMPARE(response.status, 201);
        const Json json = bodyJson(response);
        QVERIFY(json["access_token"].is_string());
        // A base64 character carries 6 bits, so 22 of them hold 132, while 21 would hold only 126.
        QVERIFY(json["access_token"].get<std::string>().size() >= 22); // >= 128 bits in base64
        QVERIFY(json["token_type"] == Json("bearer"));

        // The token from the registration is used as it is, with no sign-in in between.
        const Json me =
            bodyJson(call("GET", url("/api/v1/auth/me"), {}, QByteArray::fromStdString(json["access_token"])));
        QVERIFY(me["id"].is_number_integer());
        QVERIFY(me["email"] == Json("ann@example.com"));
        QVERIFY(me["is_admin"] == Json(false));
    }

    void registerRejectsShortPasswordAndDuplicate()
    {
        const auto shortPassword =
            call("POST", url("/api/v1/auth/register"), credentialsBody("bob@example.com", "1234567"));
        QCOMPARE(shortPassword.status, 422);
        const Json detail = bodyJson(shortPassword)["detail"];
        QVERIFY(detail.is_array() && detail.size() == 1 && detail[0].is_object());
        // The location is a path, the request body and then the field in it, so the error can be
        // tied to the password.
        QVERIFY(detail[0]["loc"] == Json::array({"body", "password"}));
        QVERIFY(detail[0]["msg"].is_string());

        QCOMPARE(call("POST", url("/api/v1/auth/register"), credentialsBody("not-an-email", "long enough")).status,
                 422);
        // A body that is not complete JSON gets the same status as a bad field.
        QCOMPARE(call("POST", url("/api/v1/auth/register"), "{").status, 422);

        // The demo account exists in lower case, so this is a duplicate only if case is ignored.
        const auto duplicate =
            call("POST", url("/api/v1/auth/register"), credentialsBody("DEMO@brevenor.local", "whatever123"));
        QCOMPARE(duplicate.status, 409);
        QVERIFY(bodyJson(duplicate)["detail"].is_string());
    }

    void loginChecksThePassword()
    {
        // Only the last digit differs from the real password.
        const auto wrong =
            call("POST", url("/api/v1/auth/login"), credentialsBody("demo@brevenor.local", "demo-pass-124"));
        QCOMPARE(wrong.status, 401);
        QVERIFY(bodyJson(wrong)["detail"] == Json("Incorrect email or password"));
        // An unknown address gives the same status as a wrong password, even with a password that
        // is valid for another account.
        QCOMPARE(call("POST", url("/api/v1/auth/login"), credentialsBody("nobody@example.com", "demo-pass-123")).status,
                 401);

        const auto right =
            call("POST", url("/api/v1/auth/login"), credentialsBody("demo@brevenor.local", "demo-pass-123"));
        QCOMPARE(right.status, 200);
        QVERIFY(bodyJson(right)["access_token"].is_string());
    }

    void meAndPingNeedAValidToken()
    {
        QCOMPARE(call("GET", url("/api/v1/auth/me")).status, 401);
        const auto bogus = call("GET", url("/api/v1/auth/me"), {}, "not-a-token");
        QCOMPARE(bogus.status, 401);
        QVERIFY(bodyJson(bogus)["detail"].is_string());
        QCOMPARE(call("POST", url("/api/v1/usage/ping"), "{}").status, 401);

        const QByteArray token = login("demo@brevenor.local", "demo-pass-123");
        const auto first = call("POST", url("/api/v1/usage/ping"), "{}", token);
        QCOMPARE(first.status, 200);
        const auto second = call("POST", url("/api/v1/usage/ping"), "{}", token);
        // Only the step between the two answers is checked, so the count may start anywhere: 1
        // then 2 passes, as does 5 then 6.
        QCOMPARE(bodyJson(second)["pings"].get<int>(), bodyJson(first)["pings"].get<int>() + 1);
    }

    void accountsAndTokensSurviveARestart()
    {
        QCOMPARE(call("POST", url("/api/v1/auth/register"), credentialsBody("carl@example.com", "persist-me")).status,
                 201);
        // Issued before the restart and used again after it, to show that tokens are kept as well
        // as accounts.
        const QByteArray token = login("carl@example.com", "persist-me");
        QVERIFY(m_sim.stop());

        // No demo password is passed this time, so the demo sign-in below works only if the first
        // run's password was kept in the data directory.
        QVERIFY(m_sim.start(m_data.path()));
        // start() returns once the two address lines are in, and this line may come later, so
        // output() is polled until it does.
        QTRY_VERIFY(m_sim.output().contains(QStringLiteral("demo account demo@brevenor.local (password printed")));
        QVERIFY(bodyJson(call("GET", url("/api/v1/auth/me"), {}, token))["email"] == Json("carl@example.com"));
        QVERIFY(!login("carl@example.com", "persist-me").isEmpty());
        QVERIFY(!login("demo@brevenor.local", "demo-pass-123").isEmpty());
    }

    void nothingSecretIsLogged()
    {
        // A second instance that logs requests: it must print paths and statuses only.
        QTemporaryDir data;
        SimProcess verbose;
        QVERIFY(verbose.start(data.path(), {QStringLiteral("--demo-password"), QStringLiteral("sekrit-demo-pw")}));
        const QString base = verbose.accountUrl();
        const Json answer = bodyJson(
            call("POST", base + "/api/v1/auth/login", credentialsBody("demo@brevenor.local", "sekrit-demo-pw")));
        const QString token = QString::fromStdString(answer["access_token"].get<std::string>());
        call("GET", base + "/api/v1/auth/me", {}, token.toUtf8());
        // Stopping first collects everything the process printed, so the checks for absent text
        // cover the whole log.
        QVERIFY(verbose.stop());
        const QString output = verbose.output();
        // These two checks prove that requests were logged; with an empty log the two after them
        // would pass without showing anything.
        QVERIFY(output.contains(QStringLiteral("POST /api/v1/auth/login 200")));
        QVERIFY(output.contains(QStringLiteral("GET /api/v1/auth/me 200")));
        QVERIFY(!output.contains(QStringLiteral("sekrit-demo-pw")));
        QVERIFY(!output.contains(token));
    }

    void cleanupTestCase() { QVERIFY(m_sim.stop()); }

private:
    // Built anew on each call, since a restart on port 0 can give the server another address.
    QString url(const char *path) const { return m_sim.accountUrl() + QLatin1String(path); }
    // A refused sign-in gives an empty token, which the callers test for or which call() then
    // sends as no token at all.
    QByteArray login(const char *email, const char *password)
    {
        const Json json = bodyJson(call("POST", url("/api/v1/auth/login"), credentialsBody(email, password)));
        return json.contains("access_token") ? QByteArray::fromStdString(json["access_token"].get<std::string>())
                                             : QByteArray();
    }

    // Declared before the simulator, so it is destroyed after it: the process has ended by the
    // time its directory is removed.
    QTemporaryDir m_data;
    SimProcess m_sim;
};

BREVENOR_TEST_MAIN(SimAccountsTest)
#include "test_sim_accounts.moc"
