// SPDX-License-Identifier: MIT
#pragma once

#include "services/api_exception.h"
#include "services/http_response.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <stdexcept>

class QNetworkAccessManager;

namespace brevenor::http {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The most of one answer's body that is read. The largest answer a backend has reason to send is a
// long candle history: 100,000 bars are about 11 MB of JSON, so 32 MiB holds nearly three times
// that, while a runaway or hostile answer costs at most this much memory before it is cut off.
inline constexpr qint64 largestAnswerBytes = qint64(32) << 20;

struct Request
{
    QByteArray method; // "GET", "POST" or "DELETE"
    QUrl url;
    Headers headers;
    QByteArray body;
    std::chrono::milliseconds timeout{12000};
    qint64 largestBody = largestAnswerBytes;
};

// An answer whose body announced or reached more than the request's bound. The connection is
// closed as soon as that is known, so nothing past the bound is kept.
class AnswerTooLarge : public std::runtime_error
{
public:
    explicit AnswerTooLarge(qint64 bound) : std::runtime_error("answer too large"), m_bound(bound) { }

    qint64 bound() const noexcept { return m_bound; }

private:
    qint64 m_bound;
};

// Sends one request on a connection of its own and waits for the whole answer, at most
// request.timeout and at most request.largestBody bytes of body (else AnswerTooLarge). Any failure before a complete answer (bad URL, refused, reset, cut off
// mid-body, timed out) raises ConnectionError with a readable cause; an answer with any HTTP
// status, 401 and 407 included, is never a failure here. Nothing carries over from one request
// to the next: no connection, cache entry or cookie.
QCoro::Task<Response> send(Request request);

// The process-wide network manager. It lives as long as the application object, so a client
// that is dropped while its requests are in flight does not abort them.
QNetworkAccessManager &networkManager();

} // namespace brevenor::http
