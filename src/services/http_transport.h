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

class QNetworkAccessManager;

namespace brevenor::http {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Request
{
    QByteArray method; // "GET", "POST" or "DELETE"
    QUrl url;
    Headers headers;
    QByteArray body;
    std::chrono::milliseconds timeout{12000};
};

// Sends one request on a connection of its own and waits for the whole answer, at most
// request.timeout. Any failure before a complete answer (bad URL, refused, reset, cut off
// mid-body, timed out) raises ConnectionError with a readable cause; an answer with any HTTP
// status, 401 and 407 included, is never a failure here. Nothing carries over from one request
// to the next: no connection, cache entry or cookie.
QCoro::Task<Response> send(Request request);

// The process-wide network manager. It lives as long as the application object, so a client
// that is dropped while its requests are in flight does not abort them.
QNetworkAccessManager &networkManager();

} // namespace brevenor::http
