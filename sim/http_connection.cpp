// SPDX-License-Identifier: MIT
#include "http_connection.h"

#include "request_parser.h"

#include <QTcpSocket>
#include <QTimer>

namespace sim {
namespace {

// Serves one accepted socket as a state machine: bytes gather in m_buffer, and processBuffer takes
// one whole request off the front and gives the handler a Reply carrying that request's serial.
// The handler may answer inside that call or much later; either way the Reply leads back into
// writeAnswer, closeAnswerless or holdAnswerless, which act only while the serial matches and the
// state is Answering. A kept-alive connection then returns to Reading. One timer limits reading,
// holding and closing, and is stopped while a handler works.
constexpr int kIdleMs = 30'000; // keep-alive idle time and time to send a whole request
constexpr int kHoldMs = 10 * 60'000; // a "never answer" fault still ends after ten minutes

} // namespace

Reply::Reply(HttpConnection *connection, quint64 serial, bool truncate)
    : m_connection(connection), m_serial(serial), m_truncate(truncate)
{ }

void Reply::send(const HttpResponse &response) const
{
    // The QPointer turns null when the connection is destroyed, so a handler that answers after
    // the peer has left reaches no dead object.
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
    // The slots must be connected before the poll below, which can run a whole request, answer
    // included, before this constructor returns.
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
    ParsedRequest parsed = parseRequest(m_buffer);
    switch (parsed.outcome) {
    case ParsedRequest::Outcome::Incomplete:
        return;
    case ParsedRequest::Outcome::Refused:
        failRequest(parsed.status, parsed.detail);
        return;
    case ParsedRequest::Outcome::Complete:
        break;
    }
    m_buffer.remove(0, parsed.consumed);
    m_keepAlive = parsed.keepAlive;
    HttpRequest &request = parsed.request;
    request.peer = m_socket->peerAddress();

    // State and serial are set before the handler runs, since it may answer at once and
    // writeAnswer drops whatever arrives outside Answering.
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
    // After a refusal the start of the next request is unknown, so leftover bytes are dropped and
    // the connection closes.
    m_buffer.clear();
    writeAnswer(m_serial, errorResponse(status, detail), false);
}

void HttpConnection::writeAnswer(quint64 serial, const HttpResponse &response, bool truncate)
{
    // The serial rejects a late handle from an earlier request on this connection; the state
    // rejects a second answer to the current one.
    if (serial != m_serial || m_state != State::Answering)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    // The full length is announced even when truncating: for a body of 101 bytes the head says
    // 101, 50 follow, and the close reveals the loss.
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
        // Queued rather than called, so several requests already in the buffer do not nest one
        // handler inside another.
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
    // The exchange is finished before abort(), whose disconnected signal would otherwise make
    // onDisconnected log it as "peer left".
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
    // Deletion waits for the event loop because this slot runs inside a signal of the socket,
    // which is a child of this object.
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
