// SPDX-License-Identifier: MIT
#include "support/fake_http_server.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace brevenor::test {
namespace {

// Takes connections off the listening server and collects each socket's bytes in m_buffers until a
// whole request is there. The request is then recorded, announced through requestReceived, and
// either parked in m_held or passed to answer(), which picks the reply that write() sends. Every
// written reply ends by closing its connection. All of this runs from socket and timer signals, so
// nothing moves unless the event loop runs. Setup failures end the process through qFatal, so a
// constructed server is already listening.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}

QString routeKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

QByteArray tlsFixture(const QString &fileName)
{
    QFile file(QStringLiteral(BREVENOR_FIXTURES_DIR "/tls/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fake server: cannot read %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
    return file.readAll();
}

QSslServer *tlsServer(const TlsIdentity &identity, QObject *parent)
{
    // The configuration must be in place before listen(), since it applies to each connection as
    // it comes in.
    auto *server = new QSslServer(parent);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    // Clients show no certificate, so none is asked for.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    return server;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FakeReply FakeReply::json(int status, QByteArray body)
{
    return withContentType(status, "application/json", std::move(body));
}

FakeReply FakeReply::withContentType(int status, QByteArray contentType, QByteArray body)
{
    FakeReply reply;
    reply.status = status;
    // Content-Length and Connection are not set here because write() appends them to every head.
    reply.headers = {{"Content-Type", std::move(contentType)}};
    reply.body = std::move(body);
    return reply;
}

TlsIdentity TlsIdentity::fromFixture(const QString &name)
{
    // Neither constructor reports a failure: bad data shows only as a null object, hence the check
    // below. The key is parsed as an elliptic-curve key, so a fixture needs a key of that kind.
    TlsIdentity identity{QSslCertificate(tlsFixture(name + QStringLiteral(".pem"))),
                         QSslKey(tlsFixture(name + QStringLiteral(".key")), QSsl::Ec)};
    if (identity.certificate.isNull() || identity.key.isNull())
        qFatal("fake server: the TLS fixture \"%s\" does not load", qPrintable(name));
    return identity;
}

QSslCertificate testCaCertificate()
{
    const QSslCertificate certificate(tlsFixture(QStringLiteral("ca.pem")));
    if (certificate.isNull())
        qFatal("fake server: the test CA does not load");
    return certificate;
}

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    listen();
}

FakeHttpServer::FakeHttpServer(const TlsIdentity &identity, QObject *parent)
    : QObject(parent), m_server(tlsServer(identity, this))
{
    listen();
}

FakeHttpServer::~FakeHttpServer() = default;

void FakeHttpServer::listen()
{
    // Port 0 lets the system choose a free port, so test binaries running side by side do not
    // collide; port() reads the choice back.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("fake server: cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
    // Not newConnection: a QSslServer emits that as soon as a peer connects, before the handshake,
    // while its socket reaches the pending list only once the handshake succeeded.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpServer::onNewConnection);
}

QString FakeHttpServer::baseUrl() const
{
    const bool tls = qobject_cast<const QSslServer *>(m_server) != nullptr;
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

quint16 FakeHttpServer::port() const
{
    return m_server->serverPort();
}

// A handler takes over completely: while one is set, answer() does not look at the routes. Setting
// an empty handler brings them back into use.
void FakeHttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

// A second call with the same method and path replaces the earlier reply. The path must be written
// as it is sent, percent-encoding included, because the lookup compares the text exactly.
void FakeHttpServer::route(const QByteArray &method, const QString &path, FakeReply reply)
{
    m_routes.insert(routeKey(method, path), std::move(reply));
}

// The count is that of m_requests, so requests recorded before this call count too, and
// clearRequests() starts it again. With 3, the first two requests are parked; the third is
// answered at once and then the two parked ones follow in order of arrival. Zero holds nothing.
// Changing the number does not itself release what is parked.
void FakeHttpServer::holdRepliesUntil(int requestCount)
{
    m_holdUntil = requestCount;
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffer goes before the socket does, or a later socket allocated at the same
            // address would inherit its leftover bytes.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    // One readyRead may bring any slice of a request, so bytes add up across calls, and each call
    // parses again from the start of the buffer until the request is complete.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    // value() gives an empty array for a missing part, so a malformed request line yields an empty
    // method or path instead of an out-of-range access. trimmed() drops the carriage return left
    // by splitting at '\n'.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    // Kept apart from the query text because "/a?" and "/a" both have an empty query, yet only the
    // first has a question mark.
    request.hasQuery = question >= 0;
    request.path = QString::fromLatin1(question >= 0 ? target.left(question) : target);
    request.query = question >= 0 ? QString::fromLatin1(target.mid(question + 1)) : QString();
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // Skips the four bytes of the blank-line marker. With the marker at 100 and a Content-Length
    // of 20, the body starts at 104 and the request waits until the buffer holds 124 bytes.
    // Without that header the length stays 0 and the request is complete with its head.
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() - bodyStart < contentLength)
        return;
    request.body = buffer.mid(bodyStart, contentLength);
    buffer.clear();
    if (const auto *tls = qobject_cast<const QSslSocket *>(socket))
        request.tlsProtocol = tls->sessionProtocol();

    m_requests.append(request);
    // Emitted after recording and before answering, so a directly connected slot finds the request
    // in requests() and can still change the route that will answer it.
    Q_EMIT requestReceived();
    if (m_holdUntil > 0 && m_requests.size() < m_holdUntil) {
        m_held.append({QPointer<QTcpSocket>(socket), request});
        return;
    }
    answer(socket, request);
    releaseHeld();
}

void FakeHttpServer::releaseHeld()
{
    // m_held is emptied before the first answer, so a handler that causes another release cannot
    // have the same request answered twice.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, request] : held) {
        if (socket)
            answer(socket, request);
    }
}

void FakeHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    FakeReply reply;
    // The handler comes first, then the route, then 404. The query is not part of the route key,
    // so "/x?a=1" is answered by the route for "/x".
    if (m_handler) {
        reply = m_handler(request);
    } else if (const auto it = m_routes.constFind(routeKey(request.method, request.path)); it != m_routes.cend()) {
        reply = *it;
    } else {
        reply = FakeReply::json(404, R"({"detail":"Not Found"})");
    }
    if (reply.neverAnswer)
        return;
    // The client may hang up during the delay. The guard then turns null and write() returns
    // without touching the deleted socket.
    const QPointer<QTcpSocket> guarded(socket);
    if (reply.delay.count() > 0) {
        QTimer::singleShot(reply.delay, this, [this, guarded, reply] { write(guarded, reply); });
        return;
    }
    write(guarded, std::move(reply));
}

void FakeHttpServer::write(QPointer<QTcpSocket> socket, FakeReply reply)
{
    if (!socket)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : std::as_const(reply.headers))
        head += name + ": " + value + "\r\n";
    if (reply.announceLength)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";

    // The head already carries the full length: a 10-byte body is announced as 10, but only 5
    // bytes follow.
    if (reply.closeMidBody) {
        socket->write(head + reply.body.left(reply.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    if (reply.trickleInterval.count() > 0) {
        socket->write(head);
        auto remaining = std::make_shared<QByteArray>(reply.body);
        // As a child of the socket, the timer dies with it and cannot tick on a dead connection.
        // The head goes out at once; a body of "abc" then takes three ticks, and the fourth closes
        // the connection.
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, timer, remaining] {
            if (remaining->isEmpty()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(remaining->left(1));
            remaining->remove(0, 1);
        });
        timer->start(reply.trickleInterval);
        return;
    }
    socket->write(head + reply.body);
    // disconnectFromHost() waits until pending data is written, so the whole reply leaves before
    // the close.
    socket->disconnectFromHost();
}

} // namespace brevenor::test
