#include "services/http_transport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace brevenor::http {
namespace {

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Errors below 200 are the network's and the proxy's, 300..399 the protocol's: no usable answer.
// 200..299 and 400..499 mirror an HTTP status, which is an answer like any other. So does one
// protocol code: Qt reports HTTP 400 and 418 as ProtocolInvalidOperationError, and then a status
// line did arrive.
bool isTransportFailure(QNetworkReply::NetworkError error, bool statusArrived)
{
    if (error == QNetworkReply::ProtocolInvalidOperationError)
        return !statusArrived;
    const int code = static_cast<int>(error);
    return (code > 0 && code < 200) || (code >= 300 && code < 400);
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

    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        networkManager().sendCustomRequest(networkRequest, request.method, request.body));

    // The bound covers the whole answer, so a peer that trickles bytes still times out.
    const bool finished = co_await qCoro(reply.get()).waitForFinished(request.timeout);
    if (!finished) {
        reply->abort();
        throw ConnectionError(timeoutText(request.timeout).toStdString());
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(reply->error(), status.isValid()))
        throw ConnectionError(reply->errorString().toStdString());
    if (!status.isValid())
        throw ConnectionError(reply->errorString().toStdString());

    Response response;
    response.status = status.toInt();
    response.contentType = reply->rawHeader("Content-Type");
    response.body = reply->readAll();
    co_return response;
}

QStringConverter::Encoding bodyEncoding(const Response &response)
{
    const QList<QByteArray> parts = response.contentType.trimmed().toLower().split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        if (!parameter.startsWith("charset="))
            continue;
        QByteArray charset = parameter.mid(8).trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        return QStringConverter::encodingForName(charset.constData()).value_or(QStringConverter::Latin1);
    }
    return parts.value(0).trimmed() == "application/json" ? QStringConverter::Utf8 : QStringConverter::Latin1;
}

QString decodeBodyText(const Response &response)
{
    QStringDecoder decoder(bodyEncoding(response));
    return decoder.decode(response.body);
}

} // namespace brevenor::http
