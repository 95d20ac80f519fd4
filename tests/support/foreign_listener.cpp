// SPDX-License-Identifier: MIT
#include "support/foreign_listener.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <stdexcept>

namespace brevenor::test {

// Counts each connection as the event loop delivers it and closes it at once without reading or
// writing, so a client sees it open and then end.
ForeignListener::ForeignListener()
{
    // Port 0 takes a free port; on failure the constructor throws, so url() always has a real
    // port.
    if (!m_server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        throw std::runtime_error("cannot listen on 127.0.0.2: " + m_server.errorString().toStdString());
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_connections;
            socket->close();
            socket->deleteLater();
        }
    });
}

QString ForeignListener::url() const
{
    return QStringLiteral("http://127.0.0.2:%1").arg(m_server.serverPort());
}

} // namespace brevenor::test
