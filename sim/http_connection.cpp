// SPDX-License-Identifier: MIT
#include "http_connection.h"

#include <QTcpSocket>
#include <QTimer>

namespace sim {
namespace {

constexpr int kMaxHeaderBytes = 32 * 1024;
constexpr qsizetype kMaxBodyBytes = 1024 * 1024;
constexpr int kIdleMs = 30'000; // keep-alive idle time and time to send a whole request
constexpr int kHoldMs = 10 * 60'000; // a "never answer" fault still ends after ten minutes

bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c <= ' ' || c >= 127 || c == ':')
            return false;
    }
    return true;
}

} // namespace

Reply::Reply(HttpConnection *connection, quint64 serial, bool truncate)
    : m_connection(connection), m_serial(serial), m_truncate(truncate)
{ }

void Reply::send(const HttpResponse &response) const
{
    if (m_connection)
        m_connection->writeAnswer(m_serial, response, m_truncate);
}

void Reply::close() const
{
    if (m_connection)
        m_connection->closeAnswerless(m_serial);
}

void Reply::hold() const
{
    if (m_connection)
        m_connection->holdAnswerless(m_serial);
}

HttpConnection::HttpConnection(QTcpSocket *socket, RequestHandler onRequest, LogHandler onLog, QObject *parent)
    : QObject(parent),
      m_socket(socket),
      m_onRequest(std::move(onRequest)),
      m_onLog(std::move(onLog)),
      m_timer(new QTimer(this))
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 256 * 1024);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { m_socket->abort(); });
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::onDisconnected);
    armTimer(kIdleMs);
    // The client sends its request right after connecting, so it is usually waiting already:
    // reading it now (a poll with no wait) lets most exchanges end without another round of
    // the event loop, which keeps bursts of many connections cheap.
    m_socket->waitForReadyRead(0);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::armTimer(int milliseconds)
{
    m_timer->start(milliseconds);
}

void HttpConnection::onReadyRead()
{
    m_buffer += m_socket->readAll();
    if (m_state != State::Reading && m_buffer.size() > kMaxHeaderBytes + kMaxBodyBytes) {
        m_socket->abort(); // a peer that floods us while we answer
        return;
    }
    processBuffer();
}

void HttpConnection::processBuffer()
{
    if (m_state != State::Reading || m_buffer.isEmpty())
        return;
    const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (m_buffer.size() > kMaxHeaderBytes)
            failRequest(431, QStringLiteral("Request header too large"));
        return;
    }
    if (headEnd > kMaxHeaderBytes) {
        failRequest(431, QStringLiteral("Request header too large"));
        return;
    }

    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !requestLine[1].startsWith('/')
        || !requestLine[2].startsWith("HTTP/1.")) {
        failRequest(400, QStringLiteral("Malformed request line"));
        return;
    }

    HttpRequest request;
    request.method = requestLine[0];
    const QByteArray &target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    if (question >= 0)
        request.query = QUrlQuery(QString::fromUtf8(target.mid(question + 1)));
    request.peer = m_socket->peerAddress();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.left(colon))) {
            failRequest(400, QStringLiteral("Malformed header line"));
            return;
        }
        request.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }

    if (!request.header("transfer-encoding").isEmpty()) {
        failRequest(501, QStringLiteral("Transfer-Encoding is not supported; send Content-Length"));
        return;
    }
    qsizetype contentLength = 0;
    if (const QByteArray value = request.header("content-length"); !value.isEmpty()) {
        bool ok = false;
        contentLength = value.toLongLong(&ok);
        if (!ok || contentLength < 0) {
            failRequest(400, QStringLiteral("Invalid Content-Length"));
            return;
        }
        if (contentLength > kMaxBodyBytes) {
            failRequest(413, QStringLiteral("Request body too large"));
            return;
        }
    }
    const qsizetype total = headEnd + 4 + contentLength;
    if (m_buffer.size() < total)
        return;
    request.body = m_buffer.mid(headEnd + 4, contentLength);
    m_buffer.remove(0, total);

    const QByteArray connection = request.header("connection").toLower();
    const bool http10 = requestLine[2] == "HTTP/1.0";
    m_keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");

    m_state = State::Answering;
    m_timer->stop();
    ++m_serial;
    m_exchangeOpen = true;
    m_method = request.method;
    m_path = request.path;
    m_clock.start();
    m_onRequest(request, Reply(this, m_serial));
}

void HttpConnection::failRequest(int status, const QString &detail)
{
    m_keepAlive = false;
    m_state = State::Answering;
    ++m_serial;
    m_exchangeOpen = true;
    m_method = "-";
    m_path = "-";
    m_clock.start();
    m_buffer.clear();
    writeAnswer(m_serial, errorResponse(status, detail), false);
}

void HttpConnection::writeAnswer(quint64 serial, const HttpResponse &response, bool truncate)
{
    if (serial != m_serial || m_state != State::Answering)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    const bool keepAlive = m_keepAlive && !truncate;
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";

    m_socket->write(head);
    m_socket->write(truncate ? response.body.left(response.body.size() / 2) : response.body);
    m_socket->flush(); // hand it to the kernel now rather than on the next loop round
    finishExchange(response.status, truncate ? QByteArray("cut mid-body") : QByteArray());

    if (keepAlive) {
        m_state = State::Reading;
        armTimer(kIdleMs);
        QMetaObject::invokeMethod(this, &HttpConnection::processBuffer, Qt::QueuedConnection);
    } else {
        m_state = State::Closing;
        armTimer(kIdleMs);
        m_socket->disconnectFromHost(); // sends what is buffered, then closes
    }
}

void HttpConnection::closeAnswerless(quint64 serial)
{
    if (serial != m_serial || m_state != State::Answering)
        return;
    m_state = State::Closing;
    finishExchange(0, "closed without answer");
    m_socket->abort();
}

void HttpConnection::holdAnswerless(quint64 serial)
{
    if (serial != m_serial || m_state != State::Answering)
        return;
    m_state = State::Holding; // logged when the peer gives up
    armTimer(kHoldMs);
}

void HttpConnection::onDisconnected()
{
    if (m_exchangeOpen)
        finishExchange(0, m_state == State::Holding ? "never answered; peer left" : "peer left");
    m_state = State::Closing;
    m_timer->stop();
    deleteLater();
}

void HttpConnection::finishExchange(int status, const QByteArray &outcome)
{
    if (!m_exchangeOpen)
        return;
    m_exchangeOpen = false;
    if (m_onLog) {
        m_onLog(ExchangeRecord{m_method, m_path, status, outcome, double(m_clock.nsecsElapsed()) / 1e6});
    }
}

} // namespace sim
