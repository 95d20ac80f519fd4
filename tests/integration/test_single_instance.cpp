// SPDX-License-Identifier: MIT
// One client per profile, with the real program against brevenor-sim on loopback, on a private
// session bus with a throw-away keyring (run_with_keyring.sh) that holds a valid sign-in token:
// a client that got as far as its sign-in talks to the account server at once, so the
// simulator's request log shows every start that went further than handing over.
//
// Where the running client must be watched, this test plays it: the real SingleInstance owns the
// profile in this process, and the real program is the second start.
#include "services/keyring_token_store.h"
#include "services/single_instance.h"
#include "sim_process.h"
#include "support/test_main.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

using brevenor::SingleInstance;
using brevenor::test::SimProcess;

namespace {

const QString appId = QStringLiteral("io.brevenor.Brevenor");
const QString unreachableWithoutBus = QStringLiteral(
    "Brevenor is already running with this profile; without a session bus it cannot be brought to the front.");
const QString unreachableOnThisBus = QStringLiteral("Brevenor is already running with this profile, but not on this "
                                                    "session bus, so it cannot be brought to the front.");
// A client that hands over is gone in well under a second; one that does not never ends by itself.
constexpr int exitWithinMs = 15000;

// The real program in a profile of its own, ended by the kernel if the test dies first.
class Client
{
public:
    Client(const QString &configHome, bool withBus, const QByteArray &activationToken = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        if (!activationToken.isEmpty())
            env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(activationToken));
        if (!withBus)
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(env);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.start(QStringLiteral(BREVENOR_CLIENT_PATH), QStringList{});
    }
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    bool endedCleanly() const
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }
    // Everything it wrote to stderr so far.
    QString errorOutput()
    {
        m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_errors.trimmed();
    }
    QString describe()
    {
        return QStringLiteral("exit status %1, code %2, stderr: %3")
            .arg(int(m_process.exitStatus()))
            .arg(m_process.exitCode())
            .arg(errorOutput());
    }

private:
    QProcess m_process;
    QString m_errors;
};

// The profile folder under a config home, as the program resolves it.
QString profileFolder(const QString &configHome)
{
    return configHome + QStringLiteral("/brevenor");
}

bool ownedOnBus(const QString &name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const QString home = qEnvironmentVariable("BREVENOR_PRIVATE_KEYRING_HOME");
        QVERIFY2(!home.isEmpty() && home == qEnvironmentVariable("HOME"),
                 "run through tests/integration/run_with_keyring.sh: this test writes to the keyring and owns bus "
                 "names");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_sim.start(m_dir.filePath(QStringLiteral("sim"))), qPrintable(m_sim.output()));

        const brevenor::http::Response registered =
            brevenor::test::call("POST", m_sim.accountUrl() + QStringLiteral("/api/v1/auth/register"),
                                 R"({"email":"twice@example.com","password":"a long test passphrase"})");
        QCOMPARE(registered.status, 201);
        const auto token = brevenor::test::bodyJson(registered).value("access_token", std::string());
        QVERIFY(!token.empty());
        m_token = QString::fromStdString(token);
    }

    void cleanupTestCase() { QVERIFY(m_sim.stop()); }

    void eachProfileHasANameOfItsOwn()
    {
        // The standard profile is the account's, from the user database: $HOME here is a
        // throw-away folder, whose profile must not take the name the desktop knows.
        const passwd *account = ::getpwuid(::getuid());
        QVERIFY(account && account->pw_dir);
        const QString standard = QFile::decodeName(account->pw_dir) + QStringLiteral("/.config/brevenor");
        QCOMPARE(SingleInstance::busName(standard), appId);
        QCOMPARE(SingleInstance::objectPath(appId), QStringLiteral("/io/brevenor/Brevenor"));

        const QString first = makeProfile(QStringLiteral("names-a"));
        const QString second = makeProfile(QStringLiteral("names-b"));
        const QString homeProfile = qEnvironmentVariable("HOME") + QStringLiteral("/.config/brevenor");
        const QString linked = m_dir.filePath(QStringLiteral("names-link"));
        QVERIFY(QFile::link(first, linked));
        const QString firstName = SingleInstance::busName(profileFolder(first));
        QVERIFY(firstName.startsWith(appId + QStringLiteral(".Profile_")));
        QCOMPARE(SingleInstance::busName(profileFolder(linked)), firstName);
        QVERIFY(SingleInstance::busName(profileFolder(second)) != firstName);
        QVERIFY(SingleInstance::busName(homeProfile) != appId);
        // A name the bus accepts, under the path the interface is exported at.
        SingleInstance instance(profileFolder(first));
        QCOMPARE(instance.claim(), SingleInstance::Claim::First);
        QVERIFY(ownedOnBus(firstName));
        const QDBusMessage introspected = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            firstName, SingleInstance::objectPath(firstName), QStringLiteral("org.freedesktop.DBus.Introspectable"),
            QStringLiteral("Introspect")));
        QVERIFY(introspected.arguments().value(0).toString().contains(
            QStringLiteral("<interface name=\"org.freedesktop.Application\">")));
    }

    void aSecondStartHandsOverAndEnds()
    {
        const QString config = makeProfile(QStringLiteral("handover"));
        SingleInstance running(profileFolder(config));
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        QSignalSpy activated(&running, &SingleInstance::activated);
        const qsizetype requestsBefore = requests();
        qunsetenv("XDG_ACTIVATION_TOKEN");

        Client second(config, true, "token-of-the-launch");
        QTRY_VERIFY_WITH_TIMEOUT(!second.running(), exitWithinMs);
        QVERIFY2(second.endedCleanly(), qPrintable(second.describe()));
        QCOMPARE(second.errorOutput(), QString());
        QCOMPARE(activated.count(), 1);
        // The launch's token goes on to the window system with the running client's activation.
        QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("token-of-the-launch"));
        qunsetenv("XDG_ACTIVATION_TOKEN");
        // A client that read the stored token would have asked the account server at once.
        QCOMPARE(requests(), requestsBefore);
    }

    void openAndActionsBringTheWindowToo_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("Activate") << "Activate" << QVariantList{QVariantMap{}};
        QTest::newRow("Open") << "Open" << QVariantList{QStringList{QStringLiteral("file:///tmp/x")}, QVariantMap{}};
        QTest::newRow("ActivateAction") << "ActivateAction"
                                        << QVariantList{QStringLiteral("anything"), QVariantList{}, QVariantMap{}};
    }

    void openAndActionsBringTheWindowToo()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        const QString folder = profileFolder(makeProfile(QStringLiteral("methods-") + method));
        SingleInstance running(folder);
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        QSignalSpy activated(&running, &SingleInstance::activated);
        const QString name = SingleInstance::busName(folder);

        // From a connection of its own, so that the call really crosses the bus.
        QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
        QDBusMessage call = QDBusMessage::createMethodCall(name, SingleInstance::objectPath(name),
                                                           QStringLiteral("org.freedesktop.Application"), method);
        call.setArguments(arguments);
        const QDBusPendingCall pending = caller.asyncCall(call);
        QTRY_VERIFY(pending.isFinished());
        QVERIFY2(!pending.isError(), qPrintable(pending.error().message()));
        QCOMPARE(activated.count(), 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
    }

    void anotherProfileIsAnotherClient()
    {
        const QString config = makeProfile(QStringLiteral("mine"));
        SingleInstance running(profileFolder(config));
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        QSignalSpy activated(&running, &SingleInstance::activated);
        const qsizetype signInsBefore = signIns();

        const QString otherConfig = makeProfile(QStringLiteral("other"));
        Client other(otherConfig, true);
        QTRY_COMPARE_WITH_TIMEOUT(signIns(), signInsBefore + 1, exitWithinMs);
        QTRY_VERIFY(ownedOnBus(SingleInstance::busName(profileFolder(otherConfig))));
        QVERIFY(other.running());
        QCOMPARE(activated.count(), 0);

        other.process().terminate();
        QTRY_VERIFY_WITH_TIMEOUT(!other.running(), exitWithinMs);
        QVERIFY2(other.endedCleanly(), qPrintable(other.describe()));
    }

    // Two real clients: the second start leaves the first the only one signed in; after a crash
    // of the first, its lock is no obstacle.
    void twoStartsOfTheProgramMakeOneClient()
    {
        const QString config = makeProfile(QStringLiteral("twice"));
        const QString name = SingleInstance::busName(profileFolder(config));
        const qsizetype signInsBefore = signIns();
        Client first(config, true);
        QTRY_COMPARE_WITH_TIMEOUT(signIns(), signInsBefore + 1, exitWithinMs);
        QTRY_VERIFY(ownedOnBus(name));

        Client second(config, true);
        QTRY_VERIFY_WITH_TIMEOUT(!second.running(), exitWithinMs);
        QVERIFY2(second.endedCleanly(), qPrintable(second.describe()));
        QCOMPARE(second.errorOutput(), QString());
        QCOMPARE(signIns(), signInsBefore + 1);
        QVERIFY(first.running());
        QCOMPARE(QDBusConnection::sessionBus().interface()->servicePid(name).value(),
                 uint(first.process().processId()));

        first.process().kill();
        QTRY_VERIFY(!first.running());
        SingleInstance next(profileFolder(config));
        QCOMPARE(next.claim(), SingleInstance::Claim::First);
    }

    // The lock decides across bus sessions too; a client on no bus, or on another one, cannot
    // be reached, and the second start only says so, and fails.
    void aClientOutOfReachIsOnlyReported_data()
    {
        QTest::addColumn<bool>("secondOnBus");
        QTest::addColumn<QString>("message");
        QTest::newRow("second start without a bus") << false << unreachableWithoutBus;
        QTest::newRow("running client on no bus") << true << unreachableOnThisBus;
    }

    void aClientOutOfReachIsOnlyReported()
    {
        QFETCH(bool, secondOnBus);
        QFETCH(QString, message);
        const QString config = makeProfile(QStringLiteral("out-of-reach-%1").arg(secondOnBus));
        SingleInstance running(
            profileFolder(config),
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus")));
        QCOMPARE(running.claim(), SingleInstance::Claim::First);
        QSignalSpy activated(&running, &SingleInstance::activated);
        // Running for a minute already: its name would long be on the bus if it were this one.
        QFile lock(profileFolder(config) + QStringLiteral("/instance.lock"));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        lock.close();

        Client second(config, secondOnBus);
        QTRY_VERIFY_WITH_TIMEOUT(!second.running(), exitWithinMs);
        // Not a hand-over: a script that starts the program must be able to tell.
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.process().exitCode() == 1, qPrintable(second.describe()));
        QVERIFY2(second.errorOutput().endsWith(message), qPrintable(second.errorOutput()));
        QCOMPARE(activated.count(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
    }

private:
    // A config home whose settings point both services at the simulator, signed in there.
    QString makeProfile(const QString &name)
    {
        const QString config = m_dir.filePath(name);
        QDir().mkpath(profileFolder(config));
        QFile ini(profileFolder(config) + QStringLiteral("/brevenor.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(ini.fileName()));
        ini.write(QStringLiteral("[General]\nbackend_url=%1\ncentral_api_url=%2\n")
                      .arg(m_sim.backendUrl(), m_sim.accountUrl())
                      .toUtf8());
        const QString entry =
            brevenor::token_entry::name(m_sim.accountUrl(), SingleInstance::profileDigest(profileFolder(config)));
        brevenor::test::await(brevenor::KeyringTokenStore().saveToken(entry, m_token));
        return config;
    }

    // A client signed in with a stored token reports its use once right after signing in (and
    // then every five minutes), so this counts the clients that went as far as their sign-in.
    qsizetype signIns() { return m_sim.output().count(QStringLiteral("[account] POST /api/v1/usage/ping ")); }
    // Every request either server answered.
    qsizetype requests()
    {
        const QString output = m_sim.output();
        return output.count(QStringLiteral("\n[account] ")) + output.count(QStringLiteral("\n[backend] "));
    }

    QTemporaryDir m_dir;
    SimProcess m_sim;
    QString m_token;
};

BREVENOR_TEST_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
