// SPDX-License-Identifier: MIT
#pragma once

#include "http_message.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QTcpSocket;
class QTimer;

namespace sim {

class HttpConnection;

// How a request ended, for the request log. status is 0 when no answer was sent.
struct ExchangeRecord
{
    QByteArray method;
    QByteArray path;
    int status = 0;
    QByteArray outcome; // empty, or why there was no complete answer
    double milliseconds = 0.0;
};

// The handle through which a handler answers one request, now or later. It is cheap to copy;
// once the request is answered, or its connection is gone, every further call does nothing.
class Reply
{
public:
    Reply() = default;
    Reply(HttpConnection *connection, quint64 serial, bool truncate = false);

    void send(const HttpResponse &response) const;
    // Fault helpers: drop the connection without an answer, or keep it open and never answer.
    void close() const;
    void hold() const;
    // The same request, answered with the head and only half of the body, then closed.
    Reply truncating() const { return Reply(m_connection, m_serial, true); }

private:
    QPointer<HttpConnection> m_connection;
    quint64 m_serial = 0;
    bool m_truncate = false;
};

// One accepted TCP connection: reads HTTP/1.1 requests one at a time and writes the answers.
// Keep-alive is honoured; "Connection: close" (what the client sends) closes after the answer.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    using RequestHandler = std::function<void(const HttpRequest &, const Reply &)>;
    using LogHandler = std::function<void(const ExchangeRecord &)>;

    HttpConnection(QTcpSocket *socket, RequestHandler onRequest, LogHandler onLog, QObject *parent);
    ~HttpConnection() override;

private:
    friend class Reply;
    enum class State { Reading, Answering, Holding, Closing };

    void onReadyRead();
    void processBuffer();
    void failRequest(int status, const QString &detail);
    void writeAnswer(quint64 serial, const HttpResponse &response, bool truncate);
    void closeAnswerless(quint64 serial);
    void holdAnswerless(quint64 serial);
    void onDisconnected();
    void finishExchange(int status, const QByteArray &outcome);
    void armTimer(int milliseconds);

    QTcpSocket *m_socket;
    RequestHandler m_onRequest;
    LogHandler m_onLog;
    QTimer *m_timer;
    QByteArray m_buffer;
    State m_state = State::Reading;
    quint64 m_serial = 0;
    bool m_keepAlive = false;
    bool m_exchangeOpen = false;
    QByteArray m_method;
    QByteArray m_path;
    QElapsedTimer m_clock;
};

} // namespace sim
