// SPDX-License-Identifier: MIT
#include "services/http_transport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace brevenor::http {
namespace {

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Qt reports an error status as a reply error too, and gives 407 a code among the proxy's
// failures. So a reply is an answer whenever its status line arrived, unless the connection
// broke afterwards: the network's and the proxy's own failures (codes below 200) cut the body
// short, and a protocol failure leaves a body that could not be read.
bool isCompleteAnswer(const QNetworkReply &reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::ProxyAuthenticationRequiredError)
        return true;
    if (error == QNetworkReply::ProtocolFailure)
        return false;
    const int code = static_cast<int>(error);
    return code == 0 || code >= 200;
}

QString timeoutText(std::chrono::milliseconds timeout)
{
    return QStringLiteral("no answer within %1 seconds").arg(double(timeout.count()) / 1000.0);
}

} // namespace

QNetworkAccessManager &networkManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *manager;
}

QCoro::Task<Response> send(Request request)
{
    if (!request.url.isValid() || request.url.host().isEmpty()
        || (request.url.scheme() != QLatin1String("http") && request.url.scheme() != QLatin1String("https"))) {
        throw ConnectionError(QStringLiteral("invalid URL: %1").arg(request.url.toString()).toStdString());
    }

    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);
    // A connection of its own for every request: nothing is reused by a later one.
    networkRequest.setRawHeader("Connection", "close");
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // No cookie is sent or kept. Cookies match on the host and not on the port, so one that the
    // account server set would otherwise reach a trading backend on the same machine.
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        networkManager().sendCustomRequest(networkRequest, request.method, request.body));

    // Cut off as soon as the answer announces or reaches more than the bound, before the rest of
    // it is buffered. The flag and the connection's context live in this coroutine's frame, so the
    // watch ends with it even though the reply is deleted later.
    bool oversized = false;
    const QObject watch;
    QNetworkReply *const watched = reply.get();
    QObject::connect(watched, &QNetworkReply::downloadProgress, &watch,
                     [&oversized, watched, bound = request.largestBody](qint64 received, qint64 announced) {
                         if (oversized
                             || (received <= bound && announced <= bound && watched->bytesAvailable() <= bound))
                             return;
                         oversized = true;
                         watched->abort();
                     });

    // The bound covers the whole answer, so a peer that trickles bytes still times out.
    const bool finished = co_await qCoro(reply.get()).waitForFinished(request.timeout);
    if (oversized)
        throw AnswerTooLarge(request.largestBody);
    if (!finished) {
        reply->abort();
        throw ConnectionError(timeoutText(request.timeout).toStdString());
    }
    if (!isCompleteAnswer(*reply))
        throw ConnectionError(reply->errorString().toStdString(),
                              reply->error() == QNetworkReply::SslHandshakeFailedError);

    Response response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.contentType = reply->rawHeader("Content-Type");
    response.location = reply->rawHeader("Location");
    response.body = reply->readAll();
    // At times Qt takes a connection that closed mid-body for the end of the answer, with no
    // error at all; the announced length tells. (Qt drops that header when it unpacks a
    // compressed body, whose length it counted.)
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != response.body.size()) {
        throw ConnectionError(QStringLiteral("the answer broke off after %1 of %2 bytes")
                                  .arg(response.body.size())
                                  .arg(announced.toLongLong())
                                  .toStdString());
    }
    co_return response;
}

} // namespace brevenor::http
