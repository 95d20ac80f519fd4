// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// A namespace of its own, so that QML can know the enumeration by its own name.
namespace connection {
Q_NAMESPACE

// How the last refresh reached the backend: nothing tried yet, the first refresh under way,
// everything loaded, some loads failed, or every load failed (or the refresh itself did).
enum class ConnectionStatus {
    unknown,
    connecting,
    connected,
    degraded,
    error,
    // QML reaches only enumerators that start with a capital letter (ConnectionStatus.Degraded).
    Unknown = unknown,
    Connecting = connecting,
    Connected = connected,
    Degraded = degraded,
    Error = error,
};
Q_ENUM_NS(ConnectionStatus)

} // namespace connection

using connection::ConnectionStatus;

// The status enumeration under its own name in QML: ConnectionStatus.Degraded.
namespace qml_connection_status {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(brevenor::connection)
QML_NAMED_ELEMENT(ConnectionStatus)
} // namespace qml_connection_status

} // namespace brevenor
