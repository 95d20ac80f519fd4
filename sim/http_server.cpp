// SPDX-License-Identifier: MIT
#include "http_server.h"

#include "faults.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace sim {

// Accepts connections, wraps each in an HttpConnection and routes its requests. Admin paths are
// split off first and checked for a loopback peer; other requests get a plan from the fault
// injector, which may delay, replace or cut the application's answer. The connections are children
// of the server and call back into dispatch and log, so they must be gone before its handlers are.
bool isLoopbackPeer(const QHostAddress &peer)
{
    if (peer.isLoopback())
        return true;
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    return isV4 && (v4 >> 24) == 127;
}

HttpServer::HttpServer(QString name, FaultInjector *faults, Handler application, Handler admin, bool logRequests,
                       QObject *parent)
    : QObject(parent),
      m_name(std::move(name)),
      m_faults(faults),
      m_application(std::move(application)),
      m_admin(std::move(admin)),
      m_logRequests(logRequests),
      m_server(new QTcpServer(this))
{
    m_server->setMaxPendingConnections(1024);
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

// Without this call the QObject base would delete the remaining connections only after the handler
// members had been destroyed.
HttpServer::~HttpServer()
{
    close();
}

bool HttpServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // The backlog size has an effect only when set before listen().
    m_server->setListenBacklogSize(1024);
    if (m_server->listen(address, port))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

quint16 HttpServer::port() const
{
    return m_server->serverPort();
}

void HttpServer::close()
{
    m_server->close();
    // Connections go first, while the handlers they call still exist.
    qDeleteAll(findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly));
}

bool HttpServer::isAdminPath(const QByteArray &path)
{
    // The slash in the prefix keeps a path such as "/__simple" with the application.
    return path == "/__sim" || path.startsWith("/__sim/");
}

void HttpServer::onNewConnection()
{
    // Takes every waiting socket until the queue is empty. The new object belongs to this server
    // and deletes itself on disconnect.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        new HttpConnection(
            socket, [this](const HttpRequest &request, const Reply &reply) { dispatch(request, reply); },
            [this](const ExchangeRecord &record) { log(record); }, this);
    }
}

void HttpServer::dispatch(const HttpRequest &request, const Reply &reply)
{
    // Decided before plan() is called, so admin requests use up no scripted fault.
    if (isAdminPath(request.path)) {
        if (!isLoopbackPeer(request.peer)) {
            reply.send(
                errorResponse(403, QStringLiteral("The simulator's admin endpoints answer loopback peers only")));
            return;
        }
        m_admin(request, reply);
        return;
    }

    const FaultPlan plan = m_faults->plan(request.method, request.path);
    // Everything is captured by value because a delayed run outlives this call and the request it
    // refers to.
    auto run = [this, plan, request, reply] {
        switch (plan.kind) {
        case FaultPlan::Kind::None:
            m_application(request, reply);
            break;
        case FaultPlan::Kind::Respond:
            reply.send(plan.response);
            break;
        case FaultPlan::Kind::Hang:
            reply.hold();
            break;
        case FaultPlan::Kind::Close:
            reply.close();
            break;
        case FaultPlan::Kind::Truncate:
            // The application does its work in full, side effects included; only the answer is
            // cut.
            m_application(request, reply.truncating());
            break;
        }
    };
    if (plan.delayMs > 0)
        QTimer::singleShot(plan.delayMs, this, run);
    else
        run();
}

void HttpServer::log(const ExchangeRecord &record) const
{
    if (!m_logRequests)
        return;
    // Only method, path (never the query), status and time: no body, no header, no token.
    QByteArray path = record.path.left(200);
    for (char &c : path) {
        // Raw control bytes become "?", so a path cannot break or forge a log line.
        if (c < ' ' || c == 127)
            c = '?';
    }
    const QByteArray status = record.status ? QByteArray::number(record.status) : QByteArray("-");
    std::printf("[%s] %s %s %s %.1fms%s%s\n", qPrintable(m_name), record.method.left(16).constData(), path.constData(),
                status.constData(), record.milliseconds, record.outcome.isEmpty() ? "" : " ",
                record.outcome.constData());
    std::fflush(stdout);
}

} // namespace sim
