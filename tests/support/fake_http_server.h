// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSsl>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace brevenor::test {

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest
{
    QByteArray method;
    QString path; // without the query, as sent (still percent-encoded)
    QString query; // the raw query text, empty when none
    bool hasQuery = false;
    RawHeaders headers;
    QByteArray body;
    // The TLS version the request came over; UnknownProtocol over plain HTTP.
    QSsl::SslProtocol tlsProtocol = QSsl::UnknownProtocol;

    // The value of a header (case-insensitive name); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct FakeReply
{
    int status = 200;
    RawHeaders headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};
    bool neverAnswer = false; // accept, read, and stay silent
    bool closeMidBody = false; // announce the full length, send half, close
    std::chrono::milliseconds trickleInterval{0}; // one body byte per interval
    bool announceLength = true; // false: no Content-Length, the body ends where the connection does

    static FakeReply json(int status, QByteArray body);
    static FakeReply withContentType(int status, QByteArray contentType, QByteArray body);
};

// What a server shows in the TLS handshake: its certificate and that certificate's key.
struct TlsIdentity
{
    QSslCertificate certificate;
    QSslKey key;

    // tests/fixtures/tls/NAME.pem and NAME.key (see make.sh there).
    static TlsIdentity fromFixture(const QString &name);
};

// The CA that signed the TLS fixtures' "localhost" and "wrong-host" identities.
QSslCertificate testCaCertificate();

// A scriptable HTTP/1.1 server on 127.0.0.1 with a free port. It records every request and
// answers from a handler, from per-route replies, or with 404. Given a TLS identity it speaks
// HTTPS only; a request is recorded once the handshake succeeded and the head arrived.
class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const RecordedRequest &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    explicit FakeHttpServer(const TlsIdentity &identity, QObject *parent = nullptr);
    ~FakeHttpServer() override;

    QString baseUrl() const;
    quint16 port() const;

    void setHandler(Handler handler);
    // Replies by method and path (no query), e.g. route("GET", "/account", reply).
    void route(const QByteArray &method, const QString &path, FakeReply reply);
    // The routes set so far, as "GET /account".
    QStringList routes() const { return m_routes.keys(); }
    // Holds every reply back until this many requests have arrived, then answers them all.
    void holdRepliesUntil(int requestCount);

    QList<RecordedRequest> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived();

private:
    struct Connection;
    void listen();
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    void write(QPointer<QTcpSocket> socket, FakeReply reply);
    void releaseHeld();

    QTcpServer *m_server; // a child: a QSslServer in TLS mode
    Handler m_handler;
    QHash<QString, FakeReply> m_routes;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_holdUntil = 0;
    QList<QPair<QPointer<QTcpSocket>, RecordedRequest>> m_held;
};

} // namespace brevenor::test
