// SPDX-License-Identifier: MIT
// brevenor-sim: the paper-trading backend and account server on loopback.
#include "account_api.h"
#include "accounts.h"
#include "admin_api.h"
#include "backend_api.h"
#include "broker.h"
#include "credentials.h"
#include "faults.h"
#include "http_server.h"
#include "market.h"
#include "options.h"
#include "stop_signals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStandardPaths>
#include <QThreadPool>

#include <sodium.h>

#include <cstdio>

namespace {

// Wires the simulator together and runs it: one market and broker behind the backend server, one
// account store behind the account server, each server with its own fault injector and admin
// handler. Start-up goes from libsodium and the seed through the store to the listening ports and
// the demo account, and any failure there ends in die(). Requests are served once the event loop
// runs. Shutdown goes the other way: servers, then pool tasks, then the store.
void printLine(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString baseUrl(const QString &host, quint16 port)
{
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QStringLiteral("http://%1:%2").arg(shown).arg(port);
}

// Creates the demo account at the first start, or resets its password when one is given.
bool ensureDemoAccount(sim::AccountStore &store, const sim::Options &options)
{
    const std::optional<sim::User> existing = store.userByEmail(options.demoEmail);
    // An existing account with no password option is left untouched; the two other cases, reset
    // and creation, both need a new hash.
    if (existing && !options.demoPassword) {
        printLine(QStringLiteral("demo account %1 (password printed at its first start; "
                                 "--demo-password resets it)")
                      .arg(options.demoEmail));
        return true;
    }
    const QString password = options.demoPassword.value_or(sim::credentials::randomPassword());
    const QByteArray hash = sim::credentials::hashPassword(password);
    // An empty hash means hashing failed, and it must not reach the store.
    if (hash.isEmpty())
        return false;
    if (existing) {
        if (!store.setPasswordHash(existing->id, hash))
            return false;
        printLine(QStringLiteral("demo account %1 (password set from --demo-password)").arg(options.demoEmail));
        return true;
    }
    qint64 id = 0;
    if (store.createUser(options.demoEmail, hash, false, &id) != sim::AccountStore::Created::Ok)
        return false;
    if (options.demoPassword)
        printLine(QStringLiteral("demo account %1 created (password from --demo-password)").arg(options.demoEmail));
    else
        printLine(QStringLiteral("demo account %1 created, password: %2").arg(options.demoEmail, password));
    return true;
}

// std::exit skips the destructors of main's local objects, so this suits start-up failures, not an
// orderly stop.
[[noreturn]] void die(const QString &message)
{
    std::fprintf(stderr, "brevenor-sim: %s\n", qPrintable(message));
    std::exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brevenor-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    const sim::Options options = sim::parseOptions(QCoreApplication::arguments());

    // Must come before the first use of libsodium, which is the random seed just below.
    if (!sim::credentials::initialize())
        die(QStringLiteral("libsodium failed to start"));
    // The cast comes before the shift so that no high bits are lost, and the remainder keeps the
    // seed to nine digits: a draw of 1000 gives 1048576000, then 48576000.
    const quint64 seed = options.seedGiven ? options.seed : (quint64(randombytes_random()) << 20) % 1000000000;
    sim::StopSignals stopSignals;

    // The default location depends on the application name, which is why that is set earlier.
    const QString dataDir =
        options.dataDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : options.dataDir;
    sim::AccountStore store;
    QString error;
    if (!store.open(dataDir, &error))
        die(QStringLiteral("account database: %1").arg(error));
    store.purgeExpiredTokens(QDateTime::currentSecsSinceEpoch());

    sim::Market market(seed);
    // The first account field follows from the seed and stays within 50000000 to 50999999: seed
    // 48576000 gives 50576000.
    sim::Broker broker(market,
                       sim::AccountConfig{qint64(50000000 + seed % 1000000),
                                          options.live ? "BrevenorSim-Live" : "BrevenorSim-Demo", options.live, 10000.0,
                                          100},
                       [] { return QDateTime::currentSecsSinceEpoch(); });
    QObject::connect(&market, &sim::Market::ticked, [&broker] { broker.onTick(); });

    sim::FaultInjector backendFaults(seed, options.latencyMs, options.failureRate);
    // With seed 42 the account side gets 43, so the two injectors start from different seeds while
    // one number still fixes both.
    sim::FaultInjector accountFaults(seed + 1, options.latencyMs, options.failureRate);
    sim::BackendApi backendApi(market, broker);
    sim::AdminApi backendAdmin("backend", backendFaults, &market, &backendApi);
    sim::AccountApi accountApi(store, options.tokenTtlMinutes);
    sim::AdminApi accountAdmin("account", accountFaults);

    // The handlers capture the APIs by reference, so both servers are declared after them and
    // destroyed before them.
    sim::HttpServer backend(
        QStringLiteral("backend"), &backendFaults,
        [&](const sim::HttpRequest &r, const sim::Reply &reply) { backendApi.handle(r, reply); },
        [&](const sim::HttpRequest &r, const sim::Reply &reply) { backendAdmin.handle(r, reply); }, !options.quiet);
    sim::HttpServer account(
        QStringLiteral("account"), &accountFaults,
        [&](const sim::HttpRequest &r, const sim::Reply &reply) { accountApi.handle(r, reply); },
        [&](const sim::HttpRequest &r, const sim::Reply &reply) { accountAdmin.handle(r, reply); }, !options.quiet);

    // This parses address literals only; no host name is looked up.
    const QHostAddress address(options.host);
    if (!backend.listen(address, options.backendPort, &error))
        die(QStringLiteral("backend port %1: %2").arg(options.backendPort).arg(error));
    if (!account.listen(address, options.accountPort, &error))
        die(QStringLiteral("account port %1: %2").arg(options.accountPort).arg(error));

    // The port is read back from the server because an option of 0 lets the system choose one.
    printLine(QStringLiteral("backend ") + baseUrl(options.host, backend.port()));
    printLine(QStringLiteral("account ") + baseUrl(options.host, account.port()));
    printLine(QStringLiteral("seed %1, data %2%3").arg(seed).arg(dataDir, options.live ? ", live account" : ""));
    // The ports are already open, but no request is handled before app.exec(), so no client can
    // find the demo account missing.
    if (!ensureDemoAccount(store, options))
        die(QStringLiteral("could not create the demo account"));
    sim::credentials::decoyHash(); // computed now rather than during the first login

    market.start(options.tickMs);
    QObject::connect(&stopSignals, &sim::StopSignals::stopRequested, &app, [](int signalNumber) {
        std::printf("stopping on signal %d\n", signalNumber);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    const int status = app.exec();

    backend.close();
    account.close();
    // Tasks left in the global pool finish while the store is still open and the objects above
    // still exist.
    QThreadPool::globalInstance()->waitForDone();
    store.close();
    printLine(QStringLiteral("stopped"));
    return status;
}
