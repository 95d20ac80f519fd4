// SPDX-License-Identifier: MIT
#include "options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>
#include <cstdlib>

namespace sim {
namespace {

// Turns the process arguments into a checked Options value, or ends the process. parseOptions
// declares the options, lets Qt parse the arguments, then reads the values one after another, with
// integerValue covering the whole numbers that have a range. A value that breaks a rule goes to
// fail, which never returns, so the code after a check can rely on it. With several bad values,
// only the first in reading order is reported.
[[noreturn]] void fail(const QString &message)
{
    // std::exit does not unwind the stack, so destructors of the caller's local objects do not
    // run.
    std::fprintf(stderr, "brevenor-sim: %s\nTry 'brevenor-sim --help'.\n", qPrintable(message));
    std::exit(2);
}

// Reads one option as a whole number with both bounds included. Text that is empty, not a number
// or too big for long long clears ok and is refused like a value out of range. The bounds let
// callers narrow the result: 0 to 65535 fits quint16 without loss.
long long integerValue(const QCommandLineParser &parser, const QString &name, long long min, long long max)
{
    bool ok = false;
    const long long value = parser.value(name).toLongLong(&ok);
    if (!ok || value < min || value > max)
        fail(QStringLiteral("--%1 must be an integer from %2 to %3").arg(name).arg(min).arg(max));
    return value;
}

} // namespace

Options parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Paper-trading backend and account server for Brevenor demos and end-to-end tests.\n"
        "Simulates XAUUSD, serves the trading backend API and the account server API over\n"
        "HTTP, and keeps accounts in SQLite. The first two output lines are the base URLs:\n"
        "  backend http://HOST:PORT\n"
        "  account http://HOST:PORT\n"
        "Then one line per request: server, method, path, status, milliseconds.\n"
        "\n"
        "Admin endpoints on either port, for loopback peers only:\n"
        "  POST /__sim/faults {\"path\": \"/candles/*\", \"method\": \"GET\", \"count\": 3 (-1: until removed),\n"
        "                      \"action\": \"status\"|\"delay\"|\"hang\"|\"close\"|\"truncate\",\n"
        "                      \"status\": 503, \"body\": {...} or \"text\", \"delay_ms\": 2000}\n"
        "  GET /__sim/faults, DELETE /__sim/faults, DELETE /__sim/faults/ID,\n"
        "  PUT /__sim/faults/settings {\"latency_ms\": 0, \"failure_rate\": 0.0,\n"
        "                              \"failure_kinds\": [\"status\", \"hang\", \"close\", \"truncate\"]}\n"
        "    (a random failure is one of failure_kinds, picked at random; default [\"status\"], a 503)\n"
        "  POST /__sim/market {\"price\": 2650.0, \"signal\": \"BUY\"|\"SELL\"|\"HOLD\"|null} (backend)\n"
        "Qt's HTTP client retries a request once when the connection closes before any answer,\n"
        "so a \"close\" fault meant for one client request needs \"count\": 2."));
    parser.addHelpOption();
    parser.addVersionOption();

    // A default-built Options supplies the parser's default values, so these match the struct. The
    // defaults quoted in the help texts are written by hand and have to be changed along with it.
    const Options defaults;
    parser.addOptions({
        {QStringLiteral("host"),
         QStringLiteral("Address to listen on (default 127.0.0.1). Anything but loopback exposes "
                        "the simulator to the network."),
         QStringLiteral("address"), defaults.host},
        {QStringLiteral("backend-port"),
         QStringLiteral("Port of the trading backend (default 8000; 0 picks a free port)."), QStringLiteral("port"),
         QString::number(defaults.backendPort)},
        {QStringLiteral("account-port"),
         QStringLiteral("Port of the account server (default 8001; 0 picks a free port)."), QStringLiteral("port"),
         QString::number(defaults.accountPort)},
        {QStringLiteral("seed"),
         QStringLiteral("Seed of the price walk and of random failures, so a run can be repeated "
                        "(default: a random seed, printed at start)."),
         QStringLiteral("n")},
        {QStringLiteral("live"), QStringLiteral("Report the trading account as a live account (is_demo false).")},
        {QStringLiteral("latency-ms"), QStringLiteral("Delay every answer by this many milliseconds (default 0)."),
         QStringLiteral("ms"), QStringLiteral("0")},
        {QStringLiteral("failure-rate"),
         QStringLiteral("Fraction of requests, 0 to 1, answered with 503 at random (default 0)."),
         QStringLiteral("fraction"), QStringLiteral("0")},
        {QStringLiteral("data-dir"),
         QStringLiteral("Folder of the account database (default: the per-user data location "
                        "of brevenor-sim)."),
         QStringLiteral("dir")},
        {QStringLiteral("demo-password"),
         QStringLiteral("Password of the demo account. Without it a random one is generated when "
                        "the account is first created. Given later, it resets the password."),
         QStringLiteral("password")},
        {QStringLiteral("demo-email"), QStringLiteral("E-mail of the demo account (default demo@brevenor.local)."),
         QStringLiteral("email"), defaults.demoEmail},
        {QStringLiteral("tick-ms"),
         QStringLiteral("Interval of price ticks in milliseconds, 10 to 86400000 (default 1000); "
                        "each tick is one simulated second. A day-long tick holds the market still."),
         QStringLiteral("ms"), QString::number(defaults.tickMs)},
        {QStringLiteral("token-ttl-minutes"),
         QStringLiteral("Lifetime of access tokens in minutes (default 10080, seven days)."), QStringLiteral("minutes"),
         QString::number(defaults.tokenTtlMinutes)},
        {QStringLiteral("quiet"), QStringLiteral("Do not print a line per request.")},
    });
    // Has to come after every option is added, because process() ends the program on an unknown
    // option or a missing value. It also handles --help and --version, so nothing below runs for
    // those.
    parser.process(arguments);
    // No positional arguments are declared, so a stray word, such as "seed" typed without its
    // dashes, stops the start instead of being ignored.
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    Options options;
    options.host = parser.value(QStringLiteral("host"));
    // QHostAddress reads only numeric addresses and looks up no names, so this one name is
    // replaced before the check below would refuse it.
    if (options.host == QStringLiteral("localhost"))
        options.host = QStringLiteral("127.0.0.1");
    if (QHostAddress(options.host).isNull())
        fail(QStringLiteral("--host must be an IP address"));
    options.backendPort = quint16(integerValue(parser, QStringLiteral("backend-port"), 0, 65535));
    options.accountPort = quint16(integerValue(parser, QStringLiteral("account-port"), 0, 65535));
    // The seed bypasses integerValue because it may use the full unsigned 64-bit range, whose
    // upper half does not fit in long long. seedGiven tells an explicit "--seed 0" from no seed at
    // all, as both leave seed at 0.
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            fail(QStringLiteral("--seed must be a non-negative integer"));
        options.seedGiven = true;
    }
    options.live = parser.isSet(QStringLiteral("live"));
    options.latencyMs = int(integerValue(parser, QStringLiteral("latency-ms"), 0, 600000));
    bool ok = false;
    options.failureRate = parser.value(QStringLiteral("failure-rate")).toDouble(&ok);
    // Written as a negated range test so that NaN is refused too: "nan" converts successfully, but
    // both comparisons with it are false. Exactly 0 and exactly 1 pass.
    if (!ok || !(options.failureRate >= 0.0 && options.failureRate <= 1.0))
        fail(QStringLiteral("--failure-rate must be a number from 0 to 1"));
    options.dataDir = parser.value(QStringLiteral("data-dir"));
    // demoPassword stays without a value unless the option was given, which keeps "not given"
    // apart from any given text. An empty password counts as given and fails the length check.
    if (parser.isSet(QStringLiteral("demo-password"))) {
        options.demoPassword = parser.value(QStringLiteral("demo-password"));
        if (options.demoPassword->size() < 8)
            fail(QStringLiteral("--demo-password must have at least 8 characters"));
    }
    options.demoEmail = parser.value(QStringLiteral("demo-email")).trimmed().toLower();
    if (!options.demoEmail.contains(QLatin1Char('@')))
        fail(QStringLiteral("--demo-email must be an e-mail address"));
    options.tickMs = int(integerValue(parser, QStringLiteral("tick-ms"), 10, 86400000));
    // The upper bound is ten years of 365 days, 5,256,000 minutes, which fits an int.
    options.tokenTtlMinutes = int(integerValue(parser, QStringLiteral("token-ttl-minutes"), 1, 10 * 365 * 24 * 60));
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    return options;
}

} // namespace sim
