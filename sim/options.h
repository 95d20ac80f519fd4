// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace sim {

// Everything the command line can set. Defaults are the ones --help shows.
struct Options
{
    QString host = QStringLiteral("127.0.0.1");
    quint16 backendPort = 8000;
    quint16 accountPort = 8001;
    quint64 seed = 0;
    bool seedGiven = false;
    bool live = false;
    int latencyMs = 0;
    double failureRate = 0.0;
    QString dataDir; // empty: the per-user data location
    std::optional<QString> demoPassword;
    QString demoEmail = QStringLiteral("demo@brevenor.local");
    int tickMs = 1000;
    int tokenTtlMinutes = 7 * 24 * 60;
    bool quiet = false;
};

// Parses the process's arguments. On --help, --version or a bad value it prints and exits.
Options parseOptions(const QStringList &arguments);

} // namespace sim
