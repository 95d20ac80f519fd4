// SPDX-License-Identifier: MIT
#pragma once

#include "http_connection.h"

#include <QHostAddress>
#include <QObject>

class QTcpServer;

namespace sim {

class FaultInjector;

// One listening HTTP service (the backend or the account server). Requests under /__sim go to
// the admin handler, only for loopback peers and never subject to faults; every other request
// passes the fault injector first and then reaches the application handler.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = HttpConnection::RequestHandler;

    HttpServer(QString name, FaultInjector *faults, Handler application, Handler admin, bool logRequests,
               QObject *parent = nullptr);
    ~HttpServer() override;

    // Listens on address:port (0 picks a free port). On failure gives false and the reason.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const;
    void close();

    static bool isAdminPath(const QByteArray &path);

private:
    void onNewConnection();
    void dispatch(const HttpRequest &request, const Reply &reply);
    void log(const ExchangeRecord &record) const;

    QString m_name;
    FaultInjector *m_faults;
    Handler m_application;
    Handler m_admin;
    bool m_logRequests;
    QTcpServer *m_server;
};

// Loopback check that also accepts IPv4 loopback mapped into IPv6.
bool isLoopbackPeer(const QHostAddress &peer);

} // namespace sim
