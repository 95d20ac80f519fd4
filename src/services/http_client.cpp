// SPDX-License-Identifier: MIT
#include "services/http_client.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace brevenor {

// Builds request URLs, sends requests and turns transport failures into errors users can read. A
// call passes through exchange to exchangeOf, which works on its own copy of the client;
// OnWorkerThread then lets a coroutine run a job on a pool thread and continue on the
// application's thread, which needs a running event loop.
HttpClient::HttpClient(QString peer, QString baseUrl, std::chrono::milliseconds timeout)
    : m_peer(std::move(peer)), m_baseUrl(std::move(baseUrl)), m_timeout(timeout)
{ }

QUrl HttpClient::url(const QString &path, const std::optional<HttpCall::Query> &query) const
{
    QString base = m_baseUrl;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + path, QUrl::TolerantMode);
    if (query) {
        QByteArray text;
        for (const auto &[name, value] : *query) {
            if (!text.isEmpty())
                text += '&';
            text += detail::formEncode(name) + '=' + detail::formEncode(value);
        }
        url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    }
    return url;
}

// Not a coroutine itself: the copy of the client lives in exchangeOf's frame, so this object may
// be destroyed while the request runs.
QCoro::Task<http::Response> HttpClient::exchange(HttpCall call) const
{
    return detail::exchangeOf(*this, std::move(call));
}

namespace detail {

QCoro::Task<http::Response> exchangeOf(HttpClient client, HttpCall call)
{
    http::Request request;
    request.method = std::move(call.method);
    request.url = client.url(call.path, call.query);
    request.headers = std::move(call.headers);
    request.body = std::move(call.body);
    request.timeout = client.timeout();
    const QString resource = call.path;
    try {
        co_return co_await http::send(std::move(request));
    } catch (const http::AnswerTooLarge &error) {
        throw UnreadableAnswer(oversizedAnswerText(client.peer(), resource, error.bound()));
    } catch (const ConnectionError &error) {
        // The bare throw keeps the same exception object, certificateRefused() included.
        if (call.unreachable == Unreachable::AsConnectionError)
            throw;
        const QString reason = QString::fromUtf8(error.what());
        // A refused certificate means the server was reached: what failed is the trust in it.
        const QString detail = error.certificateRefused()
            ? QStringLiteral("The certificate of %1 at %2 was refused (%3)")
            : QStringLiteral("Could not reach %1 at %2 (%3)");
        throw ApiException(detail.arg(client.peer(), client.baseUrl(), reason), std::nullopt,
                           Unreached{reason, error.certificateRefused()});
    }
}

void OnWorkerThread::await_suspend(std::coroutine_handle<> awaiting)
{
    QThreadPool::globalInstance()->start([this, awaiting] {
        try {
            m_job();
        } catch (...) {
            // Kept for await_resume to rethrow inside the awaiting coroutine; an exception must
            // not escape into the thread pool.
            m_error = std::current_exception();
        }
        // Must stay the last step: once resumed, the coroutine may finish and destroy this
        // awaiter, so nothing after it may touch a member.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
    });
}

void OnWorkerThread::await_resume() const
{
    if (m_error)
        std::rethrow_exception(m_error);
}

} // namespace detail
} // namespace brevenor
